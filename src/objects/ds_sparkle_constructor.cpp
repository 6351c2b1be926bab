/*
 * Scatters slowly drifting sprites whose size is worked out from their brightness at every step.
 * The start sets no extents; the step sets them after fade_step, so they match the new alpha
 * factor even when the fade has just restarted the sprite.
 */
#include "objects/ds_sparkle_constructor.h"

#include "params/field_reader.h"
#include "params/field_writer.h"

namespace {

constexpr float kDrift = 25;  // largest drift either way, pixels a second

}  // namespace

void DS_SparkleConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_SparkleConstructor::write(DS_IOF_Virtual& out) const
{
    params::write_fields(out, u"DS_SparkleConstructor", current_version, *this);
}

void DS_SparkleConstructor::fields(params::FieldList& f) { f.base<DS_BaseSpriteProp>(*this); }

std::unique_ptr<DS_ABObj_Constructor> DS_SparkleConstructor::clone() const { return std::make_unique<DS_SparkleConstructor>(*this); }

void DS_SparkleConstructor::initialise_sprite(SpriteRecord& sprite)
{
    sprite.velocity.x = uniform(-kDrift, kDrift);
    sprite.velocity.y = uniform(-kDrift, kDrift);
    sprite.velocity.z = 0;
    sprite.extra_velocity = {};
    sprite.position = random_point();
    sprite.alpha_factor = uniform(0.0f, 1.0f);
    refresh_colour(sprite);
}

void DS_SparkleConstructor::advance_sprite(SpriteRecord& sprite)
{
    sprite.position.x += frame_step * sprite.velocity.x;
    sprite.position.y += frame_step * sprite.velocity.y;
    fade_step(sprite);
    const float d = sprite.size_factor * static_cast<float>(size.value()) * 0.5f;
    const float a = sprite.alpha_factor;
    // Width first, since the height is derived from it. For size 100 and size factor 1, d is 50: a
    // factor of 0 gives 25 by 25, 1 gives 50 by 50, and 0.5 gives 37.5 by about 34.4, slightly
    // wider than tall.
    sprite.half_width = d / 2 + d / 2 * a;
    sprite.half_height = a * (sprite.half_width / 2) + d / 2;
}
