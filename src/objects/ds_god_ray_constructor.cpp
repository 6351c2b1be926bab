/*
 * Starts and moves tall sprites that pass for shafts of light. A start draws place, drift and
 * brightness at random and shears the sprite by the run that lean() works out from the slant. Each
 * step then moves the sprite by the shared frame_step and hands it to fade_step, which may call
 * the start again.
 */
#include "objects/ds_god_ray_constructor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "core/crt_random.h"
#include "stage/scene_reference.h"

namespace {

constexpr float kDrift = 10;  // largest sideways drift, pixels a second

}  // namespace

void DS_GodRayConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_GodRayConstructor::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_GodRayConstructor", current_version, *this); }

void DS_GodRayConstructor::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_GodRayConstructor::fields(params::FieldList& f)
{
    f.param("slant", slant, params::Apply::stored, {.min = 0, .max = 360});
    f.base<DS_BaseSpriteProp>(*this);
}

std::unique_ptr<DS_ABObj_Constructor> DS_GodRayConstructor::clone() const { return std::make_unique<DS_GodRayConstructor>(*this); }

float DS_GodRayConstructor::lean() const
{
    const std::uint32_t s = slant.value();
    // Converting to double first keeps slants above 360 from wrapping round as unsigned: 400 gives
    // -40, which the lines below bring to 140. The default 80 gives 100 degrees and a run of about
    // -0.18 pixels per pixel down; 0 and 180 both end at 1 degree, a run of about 57.
    double theta = s <= 179 ? 180.0 - s : 360.0 - static_cast<double>(s);
    // The cotangent repeats every 180 degrees; at 0 and 180 it is unbounded, so the angle is
    // kept a degree away from the horizontal.
    theta = std::fmod(theta, 180.0);
    if (theta < 0) theta += 180.0;
    theta = std::clamp(theta, 1.0, 179.0);
    return static_cast<float>(1.0 / std::tan(theta * std::numbers::pi / 180.0));
}

void DS_GodRayConstructor::initialise_sprite(SpriteRecord& sprite)
{
    const float h = static_cast<float>(stage::scene_reference().height);
    sprite.position = {uniform(left_px(), right_px()), (bottom_px() - top_px()) * 0.5f, 0};
    sprite.extra_velocity = {};
    sprite.velocity = {uniform(-kDrift, kDrift), 0, 0};
    sprite.half_width = static_cast<float>(size.value()) * 0.5f;
    sprite.half_height = h * 0.5f;
    sprite.v_axis = {lean(), 1, 0};
    sprite.alpha_factor = uniform(0.0f, 1.0f);
    refresh_colour(sprite);
}

void DS_GodRayConstructor::advance_sprite(SpriteRecord& sprite)
{
    // The timer restarts whether or not the drift changes, so there is one even-chance draw per
    // quarter second, not one per frame.
    if (local_time - sprite.timer > 0.25f) {
        sprite.timer = local_time;
        if (core::crt_rand() % 2 != 0) sprite.velocity = {uniform(-kDrift, kDrift), 0, 0};
    }
    sprite.position.x += frame_step * sprite.velocity.x;
    sprite.position.y += frame_step * sprite.velocity.y;
    // Comes after the move, because a restart in here replaces the position.
    fade_step(sprite);
}
