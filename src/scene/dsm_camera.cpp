/*
 * Turns a running clock and random draws into the matrix that pans and zooms a picture. update()
 * drives it: it advances the speed clock, has start_segment() choose the next stretch once the
 * present one has run out, and eases between the two pan points. The segment bounds are readings
 * of that clock, not absolute times, so they only make sense together with it.
 */
#include "scene/dsm_camera.h"

#include <cmath>
#include <numbers>

#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "core/crt_random.h"

void DSM_Camera::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DSM_Camera::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DSM_Camera", current_version, *this); }

void DSM_Camera::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

// The mode and the pan state are not listed, so they are not part of the record.
void DSM_Camera::fields(params::FieldList& f)
{
    f.param("enabled", enabled, params::Apply::stored);
    f.param("zoom", zoom, params::Apply::notify);
    f.param("speed", speed, params::Apply::notify);
}

void DSM_Camera::copy_from(const DSM_Camera& other)
{
    enabled.set_value(other.enabled.value());
    zoom.set_scale(other.zoom.scale());
    zoom.set_offset(other.zoom.offset());
    zoom.set_value(other.zoom.value());
    speed.set_scale(other.speed.scale());
    speed.set_offset(other.speed.offset());
    speed.set_value(other.speed.value());
    // The segment bounds copied below are positions on this clock; with another clock the copy
    // would be at a different point of its glide.
    speed.set_clock(other.speed.clock());
    mode.set_value(other.mode.value());
    pan_start_x = other.pan_start_x;
    pan_end_x = other.pan_end_x;
    pan_start_y = other.pan_start_y;
    pan_end_y = other.pan_end_y;
    segment_start = other.segment_start;
    segment_end = other.segment_end;
}

bool DSM_Camera::reset_activation()
{
    const bool was_active = mode.value() == 1;
    mode.set_value(1);
    pan_start_x = pan_end_x = pan_start_y = pan_end_y = 0;
    // With an end of 0, the next update() at a phase of 0 or more starts a new segment from the
    // centre. The speed clock itself is not reset.
    segment_start = segment_end = 0;
    return was_active;
}

void DSM_Camera::start_segment(float at)
{
    segment_start = at;
    // Starting where the last segment ended keeps the pan from jumping. On a rest the end stays
    // equal to the start, so the easing yields a constant.
    pan_start_x = pan_end_x;
    pan_start_y = pan_end_y;
    constexpr float rand_max = static_cast<float>(core::crt_rand_max);
    if (core::crt_rand() % 2 == 0) {
        segment_end = at + 0.5f;  // rest
        return;
    }
    // A draw of 0 gives -1 and a draw of rand_max gives +1.
    pan_end_x = static_cast<float>(core::crt_rand()) / rand_max * 2 - 1;
    pan_end_y = static_cast<float>(core::crt_rand()) / rand_max * 2 - 1;
    segment_end = at + 5 + static_cast<float>(core::crt_rand()) / rand_max * 2;
}

core::Matrix DSM_Camera::update(float time, float picture_width, float picture_height)
{
    speed.advance(time);
    const float d = speed.phase();
    float pan_x = 0, pan_y = 0, z = 1;
    if (enabled.value() != 0 && mode.value() == 1) {
        // This has to come before the division below: after reset_activation() both bounds are 0
        // and the segment has no length.
        if (d >= segment_end) start_segment(d);
        const float f = (1 - std::cos(std::numbers::pi_v<float> * (d - segment_start) / (segment_end - segment_start))) / 2;
        pan_x = pan_start_x + f * (pan_end_x - pan_start_x);
        pan_y = pan_start_y + f * (pan_end_y - pan_start_y);
        z = zoom.output();
    }
    // A zoom of 0 would divide by zero; such a camera shows the picture unzoomed.
    if (z == 0) z = 1;
    // The shift is applied before the scaling, hence the division by z. For zoom 1.2 and width
    // 1000, kx is about -83.3: pan -1 shifts by 0 and keeps the left edge at 0, pan +1 shifts by
    // -166.7 and brings the right edge to (1000 - 166.7) * 1.2 = 1000. With z at 1 both factors
    // are 0, which leaves the identity.
    const float kx = (1 - z) * 0.5f * picture_width / z;
    const float ky = (1 - z) * 0.5f * picture_height / z;
    return core::matrix_translation((pan_x + 1) * kx, (pan_y + 1) * ky, 0) * core::matrix_scaling(z, z, 1);
}
