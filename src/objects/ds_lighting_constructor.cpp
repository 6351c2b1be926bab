/*
 * Runs each sprite as a two-state flash: alpha_factor is exactly 0 while dark and above 0 while
 * lit. The start picks place, tilt and mirror and leaves the sprite dark; the step fades a lit
 * one, may relight it, or strikes a dark one anew. The timer is shared by both states, so each
 * event that resets it also delays the next draw.
 */
#include "objects/ds_lighting_constructor.h"

#include <numbers>

#include "params/field_reader.h"
#include "params/field_writer.h"
#include "core/crt_random.h"

DS_LightingConstructor::DS_LightingConstructor()
{
    blend_mode.set_value(1);
    author_flag = true;
}

void DS_LightingConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_LightingConstructor::write(DS_IOF_Virtual& out) const
{
    params::write_fields(out, u"DS_LightingConstructor", current_version, *this);
}

void DS_LightingConstructor::fields(params::FieldList& f) { f.base<DS_BaseSpriteProp>(*this); }

std::unique_ptr<DS_ABObj_Constructor> DS_LightingConstructor::clone() const { return std::make_unique<DS_LightingConstructor>(*this); }

void DS_LightingConstructor::initialise_sprite(SpriteRecord& sprite)
{
    constexpr float pi = std::numbers::pi_v<float>;
    // Must come first, because the bounds below are inset by these half extents.
    set_half_extents(sprite, sprite.size_factor * static_cast<float>(size.value()) * 0.5f);
    // A rectangle narrower than the bolt gives bounds the wrong way round: still a uniform
    // draw between them.
    const float x = uniform(left_px() + sprite.half_width, right_px() - sprite.half_width);
    const float y = uniform(top_px() + sprite.half_height, bottom_px() - sprite.half_height);
    sprite.position = {x, y, 0};
    const float tilt = static_cast<float>(core::crt_rand()) / static_cast<float>(core::crt_rand_max) * pi / 4 - pi / 8;
    const core::Matrix turn = core::matrix_rotation_z(tilt);
    const float mirror = random_even() ? 1.0f : -1.0f;
    sprite.u_axis = core::vec3_transform_coord({mirror, 0, 0}, turn);
    sprite.v_axis = core::vec3_transform_coord({0, 1, 0}, turn);
    sprite.alpha_factor = 0;
}

void DS_LightingConstructor::advance_sprite(SpriteRecord& sprite)
{
    float& flash = sprite.alpha_factor;
    if (flash != 0) {
        // Full brightness lasts 1/6 second. The relight draw comes after 0.15 seconds, when a
        // flash of 1 has dropped to about 0.1, so a failed draw lets it go out almost at once.
        flash -= frame_step * 6;
        if (local_time - sprite.timer > 0.15f) {
            sprite.timer = local_time;
            if (core::crt_rand() % 2 != 0) flash = 1;
        }
    } else if (local_time - sprite.timer > 1) {
        sprite.timer = local_time;
        if (core::crt_rand() % 2 != 0) {
            // The restart sets alpha_factor to 0, and flash refers to that field, so it is lit
            // only afterwards.
            initialise_sprite(sprite);
            flash = 1;
        }
    }
    if (flash < 0) {
        // A step rarely lands on 0 itself; the exact 0 is what selects the dark branch next time,
        // and the new timer makes the dark second count from here.
        flash = 0;
        sprite.timer = local_time;
    }
    refresh_colour(sprite);
}
