/*
 * Builds a clock out of one mesh loaded as two parts, a face and a bar-shaped hand. load_parts
 * fills the part list and make_instance builds a face frame with its two hands as children.
 * arrange_instances then hands borrowed pointers to those frames to the two parts. A changed face
 * image reaches reload_face, which works on the list that load_parts remembered.
 */
#include "objects3d/ds_clock_constructor.h"

#include <numbers>

#include "objects3d/ac_static.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "stage/scene_reference.h"
#include "core/resource_ids.h"

namespace {

// These indices mirror the push order in load_parts; change both together.
constexpr std::size_t face_part = 0, hands_part = 1;

}  // namespace

DS_ClockConstructor::DS_ClockConstructor() : hands_image(params::FileKey::authoring_resource(core::resource_ids::clock_hands))
{
    mesh.set_value(params::FileKey::authoring_resource(core::resource_ids::clock_mesh));
    image.set_value(params::FileKey::authoring_resource(core::resource_ids::clock_face));
    size.set_value(400);
    placement.anchor_x.set_value(stage::scene_reference().width / 2);
    placement.anchor_y.set_value(stage::scene_reference().height / 2);
    // Reads the anchor and the size, so it follows them: size 400 gives a box 200 pixels to each
    // side of the scene's centre.
    place_box();
    binder_.bind(image, &DS_ClockConstructor::reload_face);
}

DS_ClockConstructor::DS_ClockConstructor(const DS_ClockConstructor& other)
    : DS_3D_Obj_Ctrl(other), placement(other.placement), hands_image(other.hands_image), wall_clock(other.wall_clock)
{
    // The binding belongs to one object, so a copy makes its own; parts_ stays null until the
    // copy's own load_parts.
    binder_.bind(image, &DS_ClockConstructor::reload_face);
}

void DS_ClockConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_ClockConstructor::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_ClockConstructor", current_version, *this); }

void DS_ClockConstructor::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_ClockConstructor::fields(params::FieldList& f)
{
    f.group("placement", placement);
    f.link("hands_image", hands_image, params::KeyKind::Picture);
    f.base<DS_3D_Obj_Ctrl>(*this);
}

std::unique_ptr<DS_ABObj_Constructor> DS_ClockConstructor::clone() const { return std::make_unique<DS_ClockConstructor>(*this); }

std::array<stage::PictureVertex, 4> DS_ClockConstructor::screen_quad() const
{
    const auto l = static_cast<float>(placement.left.value()), r = static_cast<float>(placement.right.value());
    const auto t = static_cast<float>(placement.top.value()), b = static_cast<float>(placement.bottom.value());
    // Left edge first, bottom before top: the four corners form two triangles when taken as a
    // strip.
    return {{{l, b, 0, 0, 0}, {l, t, 0, 0, 0}, {r, b, 0, 0, 0}, {r, t, 0, 0, 0}}};
}

void DS_ClockConstructor::place_box()
{
    // An odd size loses a pixel: 401 gives a half of 200 and a box 400 wide.
    const auto half = static_cast<std::int32_t>(size.value() / 2);
    const std::int32_t x = placement.anchor_x.value(), y = placement.anchor_y.value();
    placement.left.set_value(x - half);
    placement.right.set_value(x + half);
    placement.top.set_value(y - half);
    placement.bottom.set_value(y + half);
}

void DS_ClockConstructor::load_parts(MeshPartList& parts)
{
    parts.push_back(load_part(image, mesh, true));
    parts.push_back(load_part(hands_image, mesh, true));
    // Borrowed, not owned: the list must stay at this address for as long as the face image can
    // change.
    parts_ = &parts;
}

void DS_ClockConstructor::reload_face()
{
    // Before loading there is nothing to replace; load_parts will read the new image itself.
    if (parts_ == nullptr || parts_->size() <= face_part) return;
    stage::MeshPart& face = *(*parts_)[face_part];
    auto fresh = load_part(image, mesh, true);
    // Only the resources and bounds are replaced, so the part keeps its instance pointers and the
    // faces stay arranged.
    face.texture = std::move(fresh->texture);
    face.mesh = std::move(fresh->mesh);
    face.frame.bounds = fresh->frame.bounds;
}

// The parts get raw pointers to frames that the instance list owns, so arrange again whenever that
// list changes. Two clocks give two faces and four hands.
void DS_ClockConstructor::arrange_instances(const InstanceList& instances, MeshPartList& parts)
{
    // The hands have the higher index, so this one test covers both parts.
    if (parts.size() <= hands_part) return;
    parts[face_part]->instances.clear();
    parts[hands_part]->instances.clear();
    for (const auto& face : instances) {
        parts[face_part]->instances.push_back(face.get());
        for (const auto& hand : face->children) parts[hands_part]->instances.push_back(hand.get());
    }
}

std::unique_ptr<DS_Frame> DS_ClockConstructor::make_instance()
{
    constexpr float quarter = std::numbers::pi_v<float> / 2;
    // The clock mesh lies in its x-z plane with twelve o'clock along +z: a quarter turn about x
    // stands it up facing the viewer, and S(0.01) x size makes a mesh of radius 50 fill the box.
    auto face = std::make_unique<DS_Frame>();
    face->local = core::matrix_multiply(core::matrix_scaling(0.01f, 0.01f, 0.01f), core::matrix_rotation_x(quarter));
    face->animation = std::make_unique<AC_Static>(*this);
    // A hand is the clock mesh squeezed into a bar from just behind the centre towards twelve.
    struct Hand {
        bool hour;
        float length;  // z scale
        float offset;  // along z
    };
    // With a mesh radius of 50, the hour hand spans z = 10 +- 15, or -5 to 25, and the minute hand
    // 13 +- 19, or -6 to 32.
    for (const Hand hand : {Hand{true, 0.3f, 10}, Hand{false, 0.38f, 13}}) {
        auto frame = std::make_unique<DS_Frame>();
        // Scaling comes first, so the offset is in unscaled face units.
        frame->local = core::matrix_multiply(core::matrix_scaling(0.01f, 1, hand.length), core::matrix_translation(0, 0, hand.offset));
        frame->animation = std::make_unique<AC_ClockArrow>(hand.hour, wall_clock);
        face->children.push_back(std::move(frame));
    }
    return face;
}
