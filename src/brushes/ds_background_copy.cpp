#include "brushes/ds_background_copy.h"

#include "document/record_writer.h"
#include "gfx/effect.h"
#include "params/param_io.h"
#include "stage/ds_abrender.h"

DS_BackgroundCopy::DS_BackgroundCopy() : DS_FX_Constructor(0, 1.0f, 75) {}

void DS_BackgroundCopy::read(document::RecordReader& in, std::int32_t /*version*/) {
    shift.read(in);
    params::read_stored(in, wrap_y);
    params::read_stored(in, wrap_x);
    in.read_base<DS_FX_Constructor>(*this);
}

void DS_BackgroundCopy::write(DS_IOF_Virtual& out) const {
    document::write_frame(out, u"DS_BackgroundCopy", current_version);
    shift.write(out);
    params::write_value(out, wrap_y);
    params::write_value(out, wrap_x);
    DS_FX_Constructor::write(out);
}

void DS_BackgroundCopy::describe(params::FieldVisitor& fields) {
    using params::field;
    DS_FX_Constructor::describe(fields);
    fields.group("shift", [this](params::FieldVisitor& pixels) { shift.describe(pixels); });
    field(fields, "wrap_y", wrap_y);
    field(fields, "wrap_x", wrap_x);
}

std::array<float, 2> DS_BackgroundCopy::offset(std::uint32_t width, std::uint32_t height) const {
    float x = static_cast<float>(shift.anchor_x.value()) / static_cast<float>(width);
    float y = static_cast<float>(shift.anchor_y.value()) / static_cast<float>(height);
    if (wrap_y.value() != 0) y += 1;
    if (wrap_x.value() != 0) x += 1;
    return {x, y};
}

void DS_BackgroundCopy::draw(DS_ABRender& layer) {
    const std::uint32_t w = layer.picture_width(), h = layer.picture_height();
    if (w == 0 || h == 0) return;
    const std::array<float, 2> xy = offset(w, h);
    effect().set_float_array("offset", xy.data(), 2);
    feed_and_draw(layer);
}
