/*
 * Moves one copy across the scene and writes its world matrix every frame. drift() advances the
 * shared position from the description's show time and returns the step it used. DS_LeafFallAnim
 * feeds that same step to its tumble and swing angles, so motion and rotation keep one clock.
 */
#include "objects3d/ds_sream_anim.h"

#include <cmath>
#include <numbers>

#include "objects3d/ds_3d_in_2d_array_constructor.h"
#include "core/crt_random.h"
#include "stage/scene_reference.h"

namespace {

float radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }
float random_sign() { return core::crt_rand() % 2 == 0 ? 1.0f : -1.0f; }

}  // namespace

// Keeps the description's address, so the description must outlive the animation.
DS_SreamAnim::DS_SreamAnim(const DS_3D_in_2D_array_Constructor& description)
    : description_(&description), wobble_k_(core::crt_uniform(-1, 1)), pace_(core::crt_uniform(0.07f, 0.13f))
{
    x_ = core::crt_uniform(0, static_cast<float>(stage::scene_reference().width));
    y_ = core::crt_uniform(0, static_cast<float>(stage::scene_reference().height));
}

float DS_SreamAnim::drift()
{
    const DS_3D_in_2D_array_Constructor& d = *description_;
    const float t = d.drift_time;
    // The absolute value keeps a copy moving forward when the show time jumps back. A gap of 5 s
    // counts as 0.2 s, and so does a first call late in the show.
    step_ = std::fmin(std::fabs(t - last_time_), 0.2f);
    last_time_ = t;

    const auto speed = static_cast<float>(d.speed.value());
    // With a step of 0.02 s, pace 0.1 and speed 10, s is 1: the copy moves by one drift vector.
    const float s = step_ * pace_ * speed * 50;
    // A wobble of 50 with wobble_k_ at 1 gives u = 1, which adds the whole sideways vector to the
    // drift.
    const float u = wobble_k_ * static_cast<float>(d.wobble.value()) * 0.02f;
    const float vx = s * (d.drift().x + d.sideways().x * u);
    const float vy = s * (d.drift().y + d.sideways().y * u);
    const auto w = static_cast<float>(stage::scene_reference().width), h = static_cast<float>(stage::scene_reference().height);
    const float margin = static_cast<float>(d.size.value()) / 2;
    // Out past an edge in the direction of travel: back in on the opposite edge.
    if (vy > 0 && y_ > h + margin) {
        x_ = core::crt_uniform(0, w);
        y_ = -margin;
    } else if (vy < 0 && y_ < -margin) {
        x_ = core::crt_uniform(0, w);
        y_ = h + margin;
    } else if (vx > 0 && x_ > w + margin) {
        x_ = -margin;
        y_ = core::crt_uniform(0, h);
    } else if (vx < 0 && x_ < -margin) {
        x_ = w + margin;
        y_ = core::crt_uniform(0, h);
    } else {
        x_ += vx;
        y_ += vy;
    }

    // Now and then a new wobble; a wobble rate of 0 keeps the first one for ever.
    const auto rate = static_cast<float>(d.wobble_rate.value());
    // At speed 10 and rate 50 this passes once more than 2 s have gone by. Testing the rate first
    // also avoids dividing by zero.
    if (rate > 0 && (t - wobble_timer_) * speed * 0.1f > 100 / rate) {
        wobble_timer_ = t;
        // The timer restarts either way, so about half of the intervals keep the old wobble.
        if (core::crt_rand() % 2 == 1) wobble_k_ = core::crt_uniform(-1, 1);
    }
    return step_;
}

void DS_SreamAnim::apply(DS_Frame& frame)
{
    drift();
    frame.world = core::matrix_multiply(frame.local, core::matrix_translation(x_, y_, 0));
}

DS_LeafFallAnim::DS_LeafFallAnim(const DS_3D_in_2D_array_Constructor& description) : DS_SreamAnim(description)
{
    for (Channel& c : tumble_) c.rate = core::crt_uniform(7, 10) * random_sign();
    for (Channel& c : swing_) {
        const float magnitude = core::crt_uniform(3, 7);
        // Each swing channel is off for about half of the copies, so about a quarter do not swing
        // at all.
        const float on = core::crt_rand() % 2 == 0 ? 1.0f : 0.0f;
        c.rate = magnitude * on * random_sign();
    }
}

void DS_LeafFallAnim::apply(DS_Frame& frame)
{
    // Call drift() once per frame: it consumes the elapsed time, and a second call at the same
    // show time would return 0.
    const float step = drift();
    const DS_3D_in_2D_array_Constructor& d = *description_;
    // Tumble 50 and a step of 0.02 s give 0.4, so a channel with rate 8 turns 3.2 degrees.
    const float tumble = static_cast<float>(d.tumble.value()) * step * 0.4f;
    const float wobble = static_cast<float>(d.wobble.value()) * step * 0.4f;
    // Angles wrap so that a long show keeps its precision.
    for (Channel& c : tumble_) c.angle = std::fmod(c.angle + tumble * c.rate, 360.0f);
    for (Channel& c : swing_) c.angle = std::fmod(c.angle + wobble * c.rate, 360.0f);

    const float radius = frame.bounds[0];
    // Size 200 and radius 50 give a scale of 2; a mesh without a radius shrinks to nothing instead
    // of dividing by zero.
    const float c = radius > 0 ? static_cast<float>(d.size.value()) / 2 / radius : 0;
    core::Matrix m = core::matrix_scaling(c, c, c);
    m = core::matrix_multiply(m, core::matrix_rotation_x(radians(tumble_[0].angle)));
    m = core::matrix_multiply(m, core::matrix_rotation_z(radians(tumble_[2].angle)));
    m = core::matrix_multiply(m, core::matrix_rotation_y(radians(tumble_[1].angle)));
    // Coming after the scaling, the 50 units do not grow with the size. The rotations before it
    // spin the model about its own origin; those after it carry the model around on an arc.
    m = core::matrix_multiply(m, core::matrix_translation(0, 0, 50));
    m = core::matrix_multiply(m, core::matrix_rotation_y(radians(swing_[0].angle)));
    m = core::matrix_multiply(m, core::matrix_rotation_x(radians(swing_[1].angle)));
    m = core::matrix_multiply(m, core::matrix_translation(x_, y_, 0));
    frame.world = core::matrix_multiply(frame.local, m);
}
