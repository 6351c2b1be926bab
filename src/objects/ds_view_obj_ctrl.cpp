/*
 * Holds a rectangle both as fractions of the scene and as pixels, and a clock with its own rate.
 * update_pixel_rectangle goes from fractions to pixels, and the bound controllers go the other way
 * when a pixel edge is set. Both use the scene size at the time of the call, so after a change of
 * size update_pixel_rectangle must run before the pixels are used.
 */
#include "objects/ds_view_obj_ctrl.h"

#include <cmath>
#include <utility>

#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "stage/scene_reference.h"

namespace {

std::int32_t scene_width() { return stage::scene_reference().width; }
std::int32_t scene_height() { return stage::scene_reference().height; }

// normalised = pixels / size in double precision; an unknown size (0) keeps the old value.
void normalise(float& target, std::int32_t pixels, std::int32_t size)
{
    if (size != 0) target = static_cast<float>(static_cast<double>(pixels) / static_cast<double>(size));
}

}  // namespace

DS_ViewObjCtrl::DS_ViewObjCtrl()
{
    // Pixels are derived before the controllers are bound: binding runs a controller at once, and
    // edges not yet derived would overwrite the fractions.
    update_pixel_rectangle();
    bind_rectangle();
}

// The list leaves out the three clock members, which keep their defaults of 0. A member added to
// the class has to be listed here too, or copies get its default.
DS_ViewObjCtrl::DS_ViewObjCtrl(const DS_ViewObjCtrl& other)
    : DS_ABObj_Constructor(other),
      rectangle(other.rectangle),
      speed(other.speed),
      author_flag(other.author_flag),
      left(other.left),
      right(other.right),
      top(other.top),
      bottom(other.bottom)
{
    update_pixel_rectangle();
    bind_rectangle();
}

void DS_ViewObjCtrl::bind_rectangle()
{
    binder_.bind(rectangle.left, &DS_ViewObjCtrl::on_left);
    binder_.bind(rectangle.right, &DS_ViewObjCtrl::on_right);
    binder_.bind(rectangle.top, &DS_ViewObjCtrl::on_top);
    binder_.bind(rectangle.bottom, &DS_ViewObjCtrl::on_bottom);
}

void DS_ViewObjCtrl::on_left(std::int32_t pixels) { normalise(left, pixels, scene_width()); }
void DS_ViewObjCtrl::on_right(std::int32_t pixels) { normalise(right, pixels, scene_width()); }
void DS_ViewObjCtrl::on_top(std::int32_t pixels) { normalise(top, pixels, scene_height()); }
void DS_ViewObjCtrl::on_bottom(std::int32_t pixels) { normalise(bottom, pixels, scene_height()); }

std::int32_t DS_ViewObjCtrl::to_pixels(float value)
{
    // Converting a float outside the int32 range is undefined in C++, so the test comes first; the
    // limit of 2.0e9 lies a little below the int32 maximum.
    return std::isfinite(value) && std::fabs(value) < 2.0e9f ? static_cast<std::int32_t>(value) : 0;
}

void DS_ViewObjCtrl::update_pixel_rectangle()
{
    const auto w = static_cast<float>(scene_width()), h = static_cast<float>(scene_height());
    rectangle.left.set_value(to_pixels(left * w));
    rectangle.right.set_value(to_pixels(right * w));
    rectangle.top.set_value(to_pixels(top * h));
    rectangle.bottom.set_value(to_pixels(bottom * h));
}

void DS_ViewObjCtrl::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_ViewObjCtrl::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_ViewObjCtrl", current_version, *this); }

void DS_ViewObjCtrl::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_ViewObjCtrl::fields(params::FieldList& f)
{
    // The normalised rectangle is what playback uses; the pixel one is kept as the document
    // last had it, so a description gives back the very same record.
    f.group("pixels", rectangle);
    // The order of these calls is the order in the stored record, so moving one would misread
    // existing documents.
    f.value("left", left);
    f.value("right", right);
    f.value("top", top);
    f.value("bottom", bottom);
    f.value("author_flag", author_flag);
    f.param("speed", speed, params::Apply::stored, {.since = 2});
    f.base<DS_ABObj_Constructor>(*this);
}

void DS_ViewObjCtrl::advance_clock(float time)
{
    float step = std::fabs(time - last_time);
    // The cap applies to real time before scaling, and the part cut off is lost because last_time
    // takes the full time. A gap of 0.5 s at speed 100 counts as 0.2 x 100 x 0.02 = 0.4 s. Through
    // fabs, a time that runs backwards still moves the local clock forward.
    if (step > 0.2f) step = 0.2f;
    step = step * static_cast<float>(speed.value()) * 0.02f;
    frame_step = step;
    local_time += step;
    last_time = time;
}

std::array<stage::PictureVertex, 4> DS_ViewObjCtrl::screen_quad() const
{
    const auto l = static_cast<float>(rectangle.left.value()), r = static_cast<float>(rectangle.right.value());
    const auto t = static_cast<float>(rectangle.top.value()), b = static_cast<float>(rectangle.bottom.value());
    return {{{l, b, 0, 0, 0}, {l, t, 0, 0, 0}, {r, b, 0, 0, 0}, {r, t, 0, 0, 0}}};
}
