// objects3d/ac_butterfly.h: AC_Butterfly and AC_ButterflyWing, the flight of one butterfly.
//
// AC_Butterfly animates an instance's body frame: a small behaviour model climbs, sinks,
// glides, turns and banks the butterfly inside its description's rectangle, flaps the wings and
// writes the two wing matrices that the wing frames' AC_ButterflyWing apply. Speeds are in scene
// pixels per second, angles in degrees, on the description's clock (so speed 100 flies and flaps
// twice as fast). Random decisions come from the process-wide generator.
// What it does not do: own the wing frames (the body frame does, as its children).
// Depends on stage/ds_frame.h, params (the size controller). Threading: the render thread
// only. apply allocates nothing.
#pragma once

#include "core/math.h"
#include "params/param_binder.h"
#include "stage/ds_frame.h"

class DS_ButterflyConstructor;

// A value that moves towards its target at a rate (units per second), then stops there.
struct ApproachValue {
    float current = 0;
    float target = 0;
    float rate = 0;

    void step(float dt);
    // A rate of 0 keeps the old one; the rate's sign is made to point at the target.
    void set_target(float t, float r = 0);
    [[nodiscard]] bool reached() const { return current == target; }
};

class AC_ButterflyWing final : public DS_AnimationBase {
public:
    // world = local x the wing matrix; the frame's culling follows the wing's side.
    void apply(DS_Frame& frame) override;

    core::Matrix wing = core::Matrix::identity();
    bool counter_clockwise = true;
};

class AC_Butterfly final : public DS_AnimationBase {
public:
    // Starts at a random point of the rectangle with a random heading. `wings` are the wing
    // frames' animations, which this one drives.
    AC_Butterfly(DS_ButterflyConstructor& description, AC_ButterflyWing& first, AC_ButterflyWing& second);

    void apply(DS_Frame& frame) override;

    // Flight state, public for tests.
    float wing_angle = 0;              // w, degrees
    float wing_rate = 100;             // r, degrees per second before the factor 7
    float wing_upper = 55;             // U
    float wing_lower = -55;            // L
    core::Vector3 position;            // P, scene pixels; z stays 0
    ApproachValue climb{50, 50, 250};  // pixels per second, positive = down
    ApproachValue heading;             // degrees
    ApproachValue bank{0, 0, 50};      // degrees
    ApproachValue speed{50, 50, 350};  // pixels per second
    int mode = 0;                      // 0 flapping, 1 gliding
    int requested_mode = 0;
    float last_decision = 0;  // local time of the last random decision

private:
    void on_size(std::uint32_t size);
    void keep_inside();
    void decide();

    DS_ButterflyConstructor* description_;
    AC_ButterflyWing* wings_[2];
    core::Matrix base_tilt_;
    core::Matrix mirror_;
    core::Matrix scale_ = core::Matrix::identity();
    ParamBinder<AC_Butterfly> binder_{*this};
};
