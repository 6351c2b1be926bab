/*
 * Describes butterflies as two mesh parts and, for each instance, a body frame with two wing
 * frames as children. load_parts sets the part order that arrange_instances relies on, and
 * make_instance builds the tree that it walks. The body's animation drives the two wing
 * animations, which the wing frames own, so the three frames of an instance must stay together.
 */
#include "objects3d/ds_butterfly_constructor.h"

#include <numbers>

#include "objects3d/ac_butterfly.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "core/resource_ids.h"

namespace {

// Positions in the list that load_parts fills; a change of the push order there must be matched
// here.
constexpr std::size_t body_part = 0, wing_part = 1;

}  // namespace

DS_ButterflyConstructor::DS_ButterflyConstructor()
    : body_image(params::FileKey::authoring_resource(core::resource_ids::butterfly_body_picture)),
      body_mesh(params::FileKey::authoring_resource(core::resource_ids::butterfly_body_mesh))
{
    // The inherited mesh serves as the wings, so its default is the wing mesh, while the body has
    // links of its own.
    mesh.set_value(params::FileKey::authoring_resource(core::resource_ids::butterfly_wing_mesh));
    size.set_value(100);
    author_flag = true;
}

void DS_ButterflyConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_ButterflyConstructor::write(DS_IOF_Virtual& out) const
{
    params::write_fields(out, u"DS_ButterflyConstructor", current_version, *this);
}

void DS_ButterflyConstructor::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_ButterflyConstructor::fields(params::FieldList& f)
{
    f.link("body_image", body_image, params::KeyKind::Picture);
    f.link("body_mesh", body_mesh, params::KeyKind::Mesh);
    f.param("spare1", spare1, params::Apply::notify);
    f.param("spare2", spare2, params::Apply::notify);
    f.value("wing_size", wing_size, {.min = 0, .max = 100, .since = 2});
    f.base<DS_3D_Obj_Ctrl>(*this);
}

std::unique_ptr<DS_ABObj_Constructor> DS_ButterflyConstructor::clone() const { return std::make_unique<DS_ButterflyConstructor>(*this); }

void DS_ButterflyConstructor::load_parts(MeshPartList& parts)
{
    parts.push_back(load_part(body_image, body_mesh, false));
    parts.push_back(load_part(image, mesh, true));
}

void DS_ButterflyConstructor::arrange_instances(const InstanceList& instances, MeshPartList& parts)
{
    // With fewer than two parts the lists are left untouched rather than indexed out of range.
    if (parts.size() <= wing_part) return;
    parts[body_part]->instances.clear();
    parts[wing_part]->instances.clear();
    // Three butterflies give the body part 3 frames and the wing part 6.
    for (const auto& body : instances) {
        parts[body_part]->instances.push_back(body.get());
        for (const auto& wing : body->children) parts[wing_part]->instances.push_back(wing.get());
    }
}

// The body's animation keeps a pointer to this description, so the description must outlive the
// instances it makes.
std::unique_ptr<DS_Frame> DS_ButterflyConstructor::make_instance()
{
    auto body = std::make_unique<DS_Frame>();
    // The meshes are modelled head along +z; a quarter turn shows them from the side.
    body->local = core::matrix_multiply(core::matrix_rotation_y(std::numbers::pi_v<float> / 2), core::matrix_scaling(0.5f, 0.5f, 0.5f));
    // The wing animations are created before their frames because AC_Butterfly takes references to
    // them. Moving the unique_ptr into a frame below passes on ownership only: the objects keep
    // their addresses, so those references stay valid.
    auto first = std::make_unique<AC_ButterflyWing>();
    auto second = std::make_unique<AC_ButterflyWing>();
    body->animation = std::make_unique<AC_Butterfly>(*this, *first, *second);
    for (auto* wing : {&first, &second}) {
        auto frame = std::make_unique<DS_Frame>();
        // The scale is fixed into the frame at creation; wing_size is a plain float, with no
        // parameter callback to follow later changes.
        frame->local = core::matrix_scaling(wing_size, wing_size, wing_size);
        frame->animation = std::move(*wing);
        body->children.push_back(std::move(frame));
    }
    return body;
}
