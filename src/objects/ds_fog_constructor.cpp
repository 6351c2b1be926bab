/*
 * Drifts translucent sprites about a rectangle, turning and fading them as they go.
 * initialise_sprite draws the random values that advance_sprite then applies, and the signs of
 * velocity and fade_rate in the record hold the current direction of movement and of fading.
 */
#include "objects/ds_fog_constructor.h"

#include <cmath>

#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "core/crt_random.h"

DS_FogConstructor::DS_FogConstructor()
{
    transparency.set_value(50);
    alpha_factor_min = 0.2f;
    alpha_factor_max = 1.0f;
}

void DS_FogConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_FogConstructor::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_FogConstructor", current_version, *this); }

void DS_FogConstructor::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_FogConstructor::fields(params::FieldList& f)
{
    f.value("drift_x", drift_x);
    f.value("drift_y", drift_y);
    f.base<DS_BaseSpriteProp>(*this);
}

std::unique_ptr<DS_ABObj_Constructor> DS_FogConstructor::clone() const { return std::make_unique<DS_FogConstructor>(*this); }

void DS_FogConstructor::initialise_sprite(SpriteRecord& sprite)
{
    sprite.position = random_point();
    sprite.velocity.x = uniform(-drift_x, drift_x);
    sprite.velocity.y = uniform(-drift_y, drift_y);
    // The draw may fall outside the alpha limits, which advance_sprite enforces from the first
    // step on.
    sprite.alpha_factor = uniform(0.0f, 1.0f);
    const float r = static_cast<float>(core::crt_rand()) / static_cast<float>(core::crt_rand_max);
    // The angle lies between -0.004 and 0.004 radians for each frame.
    sprite.spin = core::matrix_rotation_z(r * 0.008f - 0.004f);
}

void DS_FogConstructor::advance_sprite(SpriteRecord& sprite)
{
    sprite.position.x += frame_step * sprite.velocity.x;
    sprite.position.y += frame_step * sprite.velocity.y;
    sprite.alpha_factor += frame_step * sprite.fade_rate;
    if (sprite.alpha_factor < alpha_factor_min || sprite.alpha_factor > alpha_factor_max) {
        // Clamping puts the factor exactly on the limit before the fade reverses, so a long frame
        // cannot leave it outside.
        sprite.alpha_factor = sprite.alpha_factor < alpha_factor_min ? alpha_factor_min : alpha_factor_max;
        sprite.fade_rate = -sprite.fade_rate;
    }
    // Setting the sign outright, rather than negating, keeps a sprite that is still outside at the
    // next step heading inward.
    if (sprite.position.y > bottom_px()) sprite.velocity.y = -std::fabs(sprite.velocity.y);
    if (sprite.position.y < top_px()) sprite.velocity.y = std::fabs(sprite.velocity.y);
    if (sprite.position.x < left_px()) sprite.velocity.x = std::fabs(sprite.velocity.x);
    if (sprite.position.x > right_px()) sprite.velocity.x = -std::fabs(sprite.velocity.x);
    // Once a frame, not scaled by time: the stored scenes were tuned to it.
    sprite.u_axis = core::vec3_transform_coord(sprite.u_axis, sprite.spin);
    sprite.v_axis = core::vec3_transform_coord(sprite.v_axis, sprite.spin);
    refresh_colour(sprite);
}
