/*
 * Turns two stored settings and the brush clock into the uniforms of a wave distortion. One field
 * list serves reading, writing and describing, so the three stay in step. Each draw derives its
 * uniforms afresh and then hands over to the base class's drawing.
 */
#include "brushes/ds_underwater_fx.h"

#include "media/effect.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "stage/ds_abrender.h"
#include "core/resource_ids.h"

DS_UnderwaterFX::DS_UnderwaterFX() : DS_FX_Constructor(25, 1.0f, core::resource_ids::underwater_effect) {}

void DS_UnderwaterFX::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_UnderwaterFX::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_UnderwaterFX", current_version, *this); }

void DS_UnderwaterFX::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_UnderwaterFX::fields(params::FieldList& f)
{
    f.param("amplitude", amplitude, params::Apply::notify);
    f.param("wavelength", wavelength, params::Apply::notify);
    f.base<DS_FX_Constructor>(*this);
}

void DS_UnderwaterFX::draw(DS_ABRender& layer)
{
    const std::uint32_t w = layer.picture_width(), h = layer.picture_height();
    // Both values are divisors below, so a picture of no height or a wavelength of zero draws
    // nothing.
    if (h == 0 || wavelength.output() <= 0) return;
    const auto r = static_cast<float>(static_cast<double>(w) / static_cast<double>(h));
    const float f = 1.0f / wavelength.output();
    // At 1920 x 1080, r is 1.78; the default wavelength 0.101 gives f = 9.9, so about 17.6 waves
    // across and 9.9 down.
    const float frequency[2] = {f * r, f};
    media::Effect& fx = effect();
    fx.set_float_array("frequency", frequency, 2);
    fx.set_float("amplitude", amplitude.output());
    fx.set_float("time", 0.08f * brush_time());
    feed_and_draw(layer);
}
