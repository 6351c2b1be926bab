/*
 * Flies a butterfly across the scene by setting matrices on a body frame and two wing frames. The
 * body's apply poses the model from the current values, moves it and steps the values towards
 * their targets; keep_inside and decide then pick new targets, which act from the next frame on.
 * The body also stores the wing matrices, so it has to run before the wings' apply, or they show
 * an older pose. Time comes from the description, whose clock must be advanced first.
 */
#include "objects3d/ac_butterfly.h"

#include <cmath>
#include <numbers>

#include "objects3d/ds_butterfly_constructor.h"
#include "core/crt_random.h"
#include "stage/scene_reference.h"

namespace {

float radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

}  // namespace

void ApproachValue::step(float dt)
{
    if (current == target) return;
    current += dt * rate;
    // Landing exactly on the target lets the equality test above hold: from 95 to 100 at rate 50,
    // a dt of 0.2 reaches 105 and is set back to 100.
    if ((rate > 0 && current > target) || (rate < 0 && current < target)) current = target;
}

void ApproachValue::set_target(float t, float r)
{
    if (r != 0) rate = r;
    target = t;
    // The direction gives the rate its sign, so callers can pass a positive rate for a falling
    // value, as keep_inside does with heading -180 at 350.
    rate = t > current ? std::fabs(rate) : -std::fabs(rate);
}

void AC_ButterflyWing::apply(DS_Frame& frame)
{
    frame.world = core::matrix_multiply(frame.local, wing);
    frame.counter_clockwise = counter_clockwise;
}

AC_Butterfly::AC_Butterfly(DS_ButterflyConstructor& description, AC_ButterflyWing& first, AC_ButterflyWing& second)
    : description_(&description),
      wings_{&first, &second},
      base_tilt_(core::matrix_rotation_x(radians(10))),
      mirror_(core::matrix_scaling(-1, 1, 1))
{
    const auto w = static_cast<float>(stage::scene_reference().width), h = static_cast<float>(stage::scene_reference().height);
    position.x = core::crt_uniform(description.left * w, description.right * w);
    position.y = core::crt_uniform(description.top * h, description.bottom * h);
    const float start = core::crt_uniform(0, 360);
    heading = {start, start, 350};
    binder_.bind(description.size, &AC_Butterfly::on_size);
}

void AC_Butterfly::on_size(std::uint32_t size)
{
    const float s = static_cast<float>(size) / 100.0f;
    scale_ = core::matrix_scaling(s, s, s);
}

void AC_Butterfly::apply(DS_Frame& frame)
{
    const float dt = description_->frame_step;

    // Bank into a turn that still has some way to go.
    const float turn_left = heading.current - heading.target;
    if (turn_left < -5) {
        bank.set_target(25);
    } else if (turn_left > 5) {
        bank.set_target(-25);
    }

    // Wings: up slowly, down fast, between the lower and the upper angle.
    wing_angle += dt * 7 * wing_rate;
    if (wing_angle > wing_upper) wing_rate = -160;
    if (wing_angle < wing_lower) wing_rate = 100;
    const core::Matrix flap = core::matrix_rotation_z(radians(wing_angle));
    wings_[0]->wing = flap;
    wings_[1]->wing = core::matrix_multiply(flap, mirror_);
    // The mirror in x reverses the winding of the second wing's triangles, so the two flags are
    // opposites; at exactly 0 both are false.
    wings_[0]->counter_clockwise = wing_angle > 0;
    wings_[1]->counter_clockwise = wing_angle < 0;

    // The body bobs with the wings, banks, tilts, pitches up when slow and faces its heading.
    core::Matrix m = core::matrix_multiply(scale_, core::matrix_translation(0, wing_angle * -3.0f / 45.0f, 0));
    m = core::matrix_multiply(m, core::matrix_rotation_z(radians(bank.current)));
    m = core::matrix_multiply(m, base_tilt_);
    if (speed.current < 100) m = core::matrix_multiply(m, core::matrix_rotation_x(radians((1 - speed.current / 100) * 15)));
    const core::Matrix facing = core::matrix_rotation_y(radians(heading.current));
    m = core::matrix_multiply(m, facing);
    m = core::matrix_multiply(m, frame.local);
    // A bank that has arrived heads back to level; a turn with more than 5 degrees left asks for
    // 25 again in the next frame.
    if (bank.reached()) bank.set_target(0);

    // Forward along the heading, up or down by the climb; the picture plane keeps z at 0.
    const core::Vector3 v = core::vec3_transform_coord({speed.current, 0, 0}, facing);
    // Depth is dropped, so the heading also sets the pace across the picture: speed 300 at heading
    // 60 moves 150 pixels a second. A positive climb moves down, as y grows downwards.
    position.x += dt * v.x;
    position.y += dt * climb.current;
    position.z = 0;
    frame.world = core::matrix_multiply(m, core::matrix_translation(position.x, position.y, position.z));

    climb.step(dt);
    bank.step(dt);
    heading.step(dt);
    speed.step(dt);
    keep_inside();
    decide();
}

void AC_Butterfly::keep_inside()
{
    const auto w = static_cast<float>(stage::scene_reference().width), h = static_cast<float>(stage::scene_reference().height);
    const DS_ButterflyConstructor& d = *description_;
    if (position.y < d.top * h) {
        requested_mode = 1;  // glide down
        climb.set_target(100);
    } else if (position.y > d.bottom * h) {
        requested_mode = 0;
        climb.set_target(-190);
    }
    bool turned = false;
    // The position is not clamped: while it is outside, the targets are set again every frame
    // until the butterfly has come back.
    if (position.x < d.left * w) {
        heading.set_target(0, 350);
        turned = true;
    } else if (position.x > d.right * w) {
        heading.set_target(-180, 350);
        turned = true;
    }
    if (turned) speed.set_target(300);
}

void AC_Butterfly::decide()
{
    const float now = description_->local_time;
    if (requested_mode == mode) {
        if (now - last_decision <= 0.25f) return;
        switch (core::crt_rand() % 5) {
        case 0:
            requested_mode = 0;
            climb.set_target(core::crt_uniform(-190, 0));
            break;
        case 1:
            requested_mode = 1;
            climb.set_target(core::crt_uniform(100, 150));
            break;
        case 2:
            requested_mode = 0;
            speed.set_target(core::crt_uniform(-25, 300));
            break;
        default:
            // Two of the five draws land here. Targets near 0 or 180 keep the flight mostly along
            // x, and a turn still under way is left alone.
            if (mode == 0 && heading.reached()) {
                const bool about = core::crt_rand() % 2 == 0;
                const float target = about ? core::crt_uniform(155, 205) : core::crt_uniform(-25, 25);
                heading.set_target(target, core::crt_uniform(50, 350));
            }
            break;
        }
        last_decision = now;
    } else if (requested_mode == 1) {
        // Start gliding: the wings finish their stroke down and almost stop there.
        wing_upper = 0;
        // With wing_lower at -45 the glide starts once the angle is under -22.5, and a rate of
        // -160 becomes -1.6. Until then mode and requested_mode differ, which holds off the random
        // choices above.
        if (wing_angle < wing_lower / 2) {
            mode = 1;
            wing_rate = -std::fabs(wing_rate) / 100;
        }
    } else {
        mode = 0;
        wing_upper = -wing_lower;
        // At speed 300 the rate is drawn from -160 to 50, at speed 30 from -160 to -40; at 20 or
        // less the wings start with an upstroke at 160.
        wing_rate = speed.current > 20 ? core::crt_uniform(-160, speed.current / 3 - 50) : 160;
    }
}
