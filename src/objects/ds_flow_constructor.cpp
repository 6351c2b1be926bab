/*
 * Streams sprites in one direction across a rectangle. A change of direction goes through the
 * bound on_direction, which prepares flow and across; advance_sprite rebuilds each sprite's
 * velocity from them at every step. Per-sprite state sits in the record: velocity.z holds the
 * sideways wobble between -1 and 1, extra_velocity a reflection in force, and timer the moment of
 * the last wobble test. The record methods share the list in fields().
 */
#include "objects/ds_flow_constructor.h"

#include <cmath>
#include <numbers>

#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "core/crt_random.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// k = 2 x (r / 32767) - 1.
float random_wobble() { return 2.0f * (static_cast<float>(core::crt_rand()) / static_cast<float>(core::crt_rand_max)) - 1.0f; }

}  // namespace

DS_FlowConstructor::DS_FlowConstructor() { binder_.bind(direction, &DS_FlowConstructor::on_direction); }

// flow_matrix, flow and across are left out of the list because binding in the body works them out
// again. By then speed has been copied, which on_direction needs.
DS_FlowConstructor::DS_FlowConstructor(const DS_FlowConstructor& other)
    : DS_ParticleSystemCtrl(other),
      direction(other.direction),
      turbulence(other.turbulence),
      turbulence_rate(other.turbulence_rate),
      speed(other.speed),
      orientation(other.orientation)
{
    binder_.bind(direction, &DS_FlowConstructor::on_direction);
}

void DS_FlowConstructor::on_direction(std::uint32_t degrees)
{
    // 360 - d as a signed whole number, as the stored scenes were made with.
    const auto turn = static_cast<float>(360 - static_cast<std::int64_t>(degrees));
    // Direction 90 gives a turn of 270, which takes +x to -y, upward on a screen whose y grows
    // downward. A direction above 360 gives a negative turn instead of a huge unsigned one.
    flow_matrix = core::matrix_rotation_z(turn * kPi / 180.0f);
    flow = core::vec4_transform({speed, 0, 0, 0}, flow_matrix);
    across = core::vec4_transform({0, 1, 0, 0}, flow_matrix);
}

void DS_FlowConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_FlowConstructor::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_FlowConstructor", current_version, *this); }

void DS_FlowConstructor::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_FlowConstructor::fields(params::FieldList& f)
{
    f.param("direction", direction, params::Apply::stored);
    f.param("turbulence", turbulence, params::Apply::stored);
    f.param("turbulence_rate", turbulence_rate, params::Apply::stored);
    f.value("flow_speed", speed);
    // Version 2 stores only whether sprites turn along the flow.
    f.hook({.read =
                [this](document::RecordReader& in) {
                    std::int32_t along = 0;
                    in.stream().read_int(along);
                    // A nonzero value becomes 1; if the record has ended, orientation keeps the
                    // value it had.
                    if (!in.ended()) orientation.set_value(along != 0 ? 1 : 0);
                }},
           {.since = 2, .until = 2});
    f.param("orientation", orientation, params::Apply::stored, {.min = 0, .max = 3, .since = 3});
    f.base<DS_BaseSpriteProp>(*this);
}

std::unique_ptr<DS_ABObj_Constructor> DS_FlowConstructor::clone() const { return std::make_unique<DS_FlowConstructor>(*this); }

void DS_FlowConstructor::flow_shape(SpriteRecord& sprite) const
{
    set_half_extents(sprite, sprite.size_factor * static_cast<float>(size.value()) * 0.5f);
    refresh_colour(sprite);
    // Values 2 and 3 match neither branch, since advance_sprite sets their axes from the velocity
    // at each step.
    if (orientation.value() == 1) {
        sprite.u_axis = core::vec3_transform_coord({1, 0, 0}, flow_matrix);
        sprite.v_axis = core::vec3_transform_coord({0, 1, 0}, flow_matrix);
    } else if (orientation.value() == 0) {
        sprite.u_axis = {1, 0, 0};
        sprite.v_axis = {0, 1, 0};
    }
}

void DS_FlowConstructor::initialise_sprite(SpriteRecord& sprite)
{
    sprite.velocity.z = random_wobble();  // k
    sprite.extra_velocity.x = sprite.extra_velocity.y = 0;
    sprite.velocity.x = sprite.velocity.y = 0;
    sprite.position = random_point();
    flow_shape(sprite);
}

void DS_FlowConstructor::advance_sprite(SpriteRecord& sprite)
{
    const float k = sprite.velocity.z, a = turbulence.output(), s = sprite.size_factor;
    float& ex = sprite.extra_velocity.x;
    float& ey = sprite.extra_velocity.y;
    float& vx = sprite.velocity.x;
    float& vy = sprite.velocity.y;
    float& x = sprite.position.x;
    float& y = sprite.position.y;
    const float hw = sprite.half_width, hh = sprite.half_height;
    vx = (across.x * k * a + flow.x) * s + ex;
    vy = (across.y * k * a + flow.y) * s + ey;
    x += frame_step * vx;
    y += frame_step * vy;

    const float l = left_px(), r = right_px(), t = top_px(), b = bottom_px();
    if (top > 0 || bottom < 1) {
        // A reflection lasts until the sprite's own velocity changes.
        if (ey != 2 * vy && ey != 0) ey = 0;
        if (y + hh > b) {
            // If vy is 30 and ey 0, ey becomes -60 and the next step yields vy = -30. The check
            // above then finds ey equal to 2 x vy and keeps it; a bounce at the other edge brings
            // ey back to 0.
            ey -= 2 * vy;
            y = b - hh - 1;
        } else if (y - hh < t) {
            ey -= 2 * vy;
            y = t + hh + 1;
        }
    } else if (gone_below(sprite)) {
        // Moving by the rectangle's height plus the sprite's keeps the overshoot: with t 0, b 600
        // and hh 10, y 612 becomes -8.
        y = y - (b - t) - 2 * hh;
        x = uniform(l, r);
    } else if (gone_above(sprite)) {
        y = y + (b - t) + 2 * hh;
        x = uniform(l, r);
    }
    if (left > 0 || right < 1) {
        if (ex != 2 * vx && ex != 0) ex = 0;
        if (x - hw < l) {
            ex -= 2 * vx;
            x = l + hw + 1;
        } else if (x + hw > r) {
            ex -= 2 * vx;
            x = r - hw - 1;
        }
    } else if (gone_left(sprite)) {
        x = x + (r - l) + 2 * hw;
        y = uniform(t, b);
    } else if (gone_right(sprite)) {
        x = x - (r - l) - 2 * hw;
        y = uniform(t, b);
    }

    // vx and vy were computed before the edge tests, so a bounce shows in the mirroring one step
    // later.
    if (orientation.value() == 2) {
        sprite.u_axis = {std::signbit(vx) ? -1.0f : 1.0f, 0, 0};
        sprite.v_axis = {0, 1, 0};
    } else if (orientation.value() == 3) {
        sprite.u_axis = {1, 0, 0};
        sprite.v_axis = {0, std::signbit(vy) ? -1.0f : 1.0f, 0};
    }

    const float rate = turbulence_rate.output();
    // A rate of 0 turns new wobbles off and avoids the division. At 0.25 a sprite is tested about
    // every 4 seconds, and roughly half the tests change its wobble.
    if (rate > 0 && 1.0f / rate < local_time - sprite.timer) {
        sprite.timer = local_time;
        if (core::crt_rand() % 2 != 0) sprite.velocity.z = random_wobble();
    }
}
