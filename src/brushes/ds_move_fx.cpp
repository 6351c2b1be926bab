/*
 * Displaces the scene along the brush's direction: advance() works out the shift for the moment
 * and draw() only passes it on, so a draw without a new advance repeats the last shift.
 */
#include "brushes/ds_move_fx.h"

#include <cmath>

#include "brushes/smooth_noise.h"
#include "media/effect.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"

DS_MoveFX::DS_MoveFX() : DS_DirectionBased(50, 0.02f, 91, 50, 0.0002f) {}

void DS_MoveFX::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_MoveFX::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_MoveFX", current_version, *this); }

void DS_MoveFX::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_MoveFX::fields(params::FieldList& f)
{
    f.param("mode", mode, params::Apply::stored);
    f.base<DS_DirectionBased>(*this);
}

void DS_MoveFX::advance(float time)
{
    // The base must move the clock first, or brush_time() would return the previous frame's time.
    DS_DirectionBased::advance(time);
    const float t = brush_time();
    const float k = mode.value() == 1 ? brushes::smooth_noise(50 * t, 75, 0.5f, 1) : std::sin(t);
    const float b = k * amplitude.output();
    // With angle 90 the direction is (0, -1); k = 1 and an amplitude output of 0.01 then give a
    // shift of (0, -0.01).
    shift = {direction[0] * b, direction[1] * b};
}

void DS_MoveFX::draw(DS_ABRender& layer)
{
    effect().set_float_array("Direction", shift.data(), 2);
    feed_and_draw(layer);
}
