// objects/ds_particle_system_ctrl.h: DS_ParticleSystemCtrl, the level every sprite family
// shares.
//
// A particle system here owns exactly `count` sprites for as long as it lives: no emitter, no
// death. A family decides where a sprite starts (initialise_sprite) and how it moves
// (advance_sprite), recycling sprites that leave its rectangle. This level makes the render
// object every family uses (a copy of the description, its version 1 images completed, in a
// DS_SpriteArrayObj) and gives the families their shared tests and random draws: whether a
// sprite is gone past or touches an edge of the rectangle, uniform values, random points.
// It has no record of its own: a family's record goes from its fields to the sprite level.
// Depends on objects/ds_base_sprite_prop.h, core/crt_random.h, stage/scene_reference.h.
// Threading: the render thread only; every helper is allocation-free.
#pragma once

#include <cstdint>
#include <memory>

#include "core/math.h"
#include "objects/ds_base_sprite_prop.h"

class DS_ParticleSystemCtrl : public DS_BaseSpriteProp {
public:
    ~DS_ParticleSystemCtrl() override = default;

    [[nodiscard]] std::unique_ptr<DS_ABObj> create_render_object() const override;

    // a + (r / 32767) x (b - a) with the next random number r: both ends reachable.
    static float uniform(float a, float b);
    // True for an even next random number (a "+" sign).
    static bool random_even();
    // A random point of the rectangle in picture pixels, z 0 (x drawn first).
    [[nodiscard]] core::Vector3 random_point() const;

    // Entirely past an edge of the rectangle (half extents taken as magnitudes).
    [[nodiscard]] bool gone_left(const SpriteRecord& s) const;
    [[nodiscard]] bool gone_right(const SpriteRecord& s) const;
    [[nodiscard]] bool gone_above(const SpriteRecord& s) const;
    [[nodiscard]] bool gone_below(const SpriteRecord& s) const;
    // Reaching over an edge of the rectangle.
    [[nodiscard]] bool touches_left(const SpriteRecord& s) const;
    [[nodiscard]] bool touches_right(const SpriteRecord& s) const;
    [[nodiscard]] bool touches_top(const SpriteRecord& s) const;
    [[nodiscard]] bool touches_bottom(const SpriteRecord& s) const;

    // The fade step of the fading families: the alpha factor moves by the frame step x the
    // sprite's fade rate and turns back at the limits; a sprite that fades below the minimum
    // starts anew (initialise_sprite) and fades back in. The colour follows.
    void fade_step(SpriteRecord& sprite);

protected:
    DS_ParticleSystemCtrl() = default;
    DS_ParticleSystemCtrl(const DS_ParticleSystemCtrl&) = default;

    // The shared render object: a completed copy in a sprite set; `outline_flag` as
    // DS_SpriteArrayObj takes it.
    [[nodiscard]] std::unique_ptr<DS_ABObj> make_sprite_array_object(std::int32_t outline_flag) const;

    // The rectangle's edges in picture pixels: left x W, right x W, top x H, bottom x H.
    [[nodiscard]] float left_px() const;
    [[nodiscard]] float right_px() const;
    [[nodiscard]] float top_px() const;
    [[nodiscard]] float bottom_px() const;
};
