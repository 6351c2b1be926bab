/*
 * Turns the brush time into a blinking strength, hands it to the effect as one number and leaves
 * the rest of the draw to feed_and_draw().
 */
#include "brushes/ds_light_fx.h"

#include <cmath>

#include "brushes/smooth_noise.h"
#include "media/effect.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "core/resource_ids.h"

DS_LightFX::DS_LightFX() : DS_FX_Constructor(40, 1.0f, core::resource_ids::light_effect) {}

void DS_LightFX::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_LightFX::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_LightFX", current_version, *this); }

void DS_LightFX::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_LightFX::fields(params::FieldList& f)
{
    f.param("intensity", intensity, params::Apply::notify);
    f.param("mode", mode, params::Apply::stored);
    f.base<DS_FX_Constructor>(*this);
}

float DS_LightFX::multiplier(float time) const
{
    float blink = 0;
    if (mode.value() < 2) {
        // Maps the sine from -1..1 to 0..1. A full blink takes 2 * pi / 0.2, about 31.4 units of
        // brush time, or 0.79 s at the default 40 per second. Negative modes land here too.
        blink = (std::sin(0.2f * time) + 1.0f) * 0.5f;
        // Exactly 0.5 counts as off, so mode 1 starts dark at time 0, where mode 0 starts at half
        // strength.
        if (mode.value() == 1) blink = blink > 0.5f ? 1.0f : 0.0f;
    } else {
        blink = (brushes::smooth_noise(10.0f * time, 75.0f, 0.5f, 2) + 1.0f) * 0.5f;
    }
    return intensity.output() * blink;
}

void DS_LightFX::draw(DS_ABRender& layer)
{
    effect().set_float("multiplier", multiplier(brush_time()));
    feed_and_draw(layer);
}
