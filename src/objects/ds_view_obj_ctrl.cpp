#include "objects/ds_view_obj_ctrl.h"

#include <cmath>
#include <utility>

#include "document/record_writer.h"
#include "stage/scene_reference.h"
#include "params/param_io.h"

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
    update_pixel_rectangle();
    bind_rectangle();
}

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

void DS_ViewObjCtrl::read(document::RecordReader& in, std::int32_t version)
{
    rectangle.read(in);
    left = in.read_float();
    right = in.read_float();
    top = in.read_float();
    bottom = in.read_float();
    author_flag = in.read_bool();
    if (version >= 2) params::read_stored(in, speed);
    in.read_base<DS_ABObj_Constructor>(*this);
}

void DS_ViewObjCtrl::write(DS_IOF_Virtual& out) const
{
    document::write_frame(out, u"DS_ViewObjCtrl", current_version);
    rectangle.write(out);
    for (float v : {left, right, top, bottom}) out.write_float(v);
    out.write_bool(author_flag);
    params::write_value(out, speed);
    DS_ABObj_Constructor::write(out);
}

void DS_ViewObjCtrl::describe(params::FieldVisitor& fields)
{
    DS_ABObj_Constructor::describe(fields);
    // The normalised rectangle is what playback uses; the pixel one is kept as the document
    // last had it, so a description gives back the very same record.
    params::field(fields, "left", left);
    params::field(fields, "right", right);
    params::field(fields, "top", top);
    params::field(fields, "bottom", bottom);
    fields.group("pixels", [this](params::FieldVisitor& pixels) { rectangle.describe(pixels); });
    params::field(fields, "author_flag", author_flag);
    params::field(fields, "speed", speed);
}

void DS_ViewObjCtrl::advance_clock(float time)
{
    float step = std::fabs(time - last_time);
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
