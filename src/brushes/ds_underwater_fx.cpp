#include "brushes/ds_underwater_fx.h"

#include "document/record_writer.h"
#include "gfx/effect.h"
#include "params/param_io.h"
#include "stage/ds_abrender.h"

DS_UnderwaterFX::DS_UnderwaterFX() : DS_FX_Constructor(25, 1.0f, 88) {}

void DS_UnderwaterFX::read(document::RecordReader& in, std::int32_t /*version*/)
{
    params::read_notify(in, amplitude);
    params::read_notify(in, wavelength);
    in.read_base<DS_FX_Constructor>(*this);
}

void DS_UnderwaterFX::write(DS_IOF_Virtual& out) const
{
    document::write_frame(out, u"DS_UnderwaterFX", current_version);
    params::write_value(out, amplitude);
    params::write_value(out, wavelength);
    DS_FX_Constructor::write(out);
}

void DS_UnderwaterFX::describe(params::FieldVisitor& fields)
{
    DS_FX_Constructor::describe(fields);
    params::field(fields, "amplitude", amplitude);
    params::field(fields, "wavelength", wavelength);
}

void DS_UnderwaterFX::draw(DS_ABRender& layer)
{
    const std::uint32_t w = layer.picture_width(), h = layer.picture_height();
    if (h == 0 || wavelength.output() <= 0) return;
    const auto r = static_cast<float>(static_cast<double>(w) / static_cast<double>(h));
    const float f = 1.0f / wavelength.output();
    const float frequency[2] = {f * r, f};
    gfx::Effect& fx = effect();
    fx.set_float_array("frequency", frequency, 2);
    fx.set_float("amplitude", amplitude.output());
    fx.set_float("time", 0.08f * brush_time());
    feed_and_draw(layer);
}
