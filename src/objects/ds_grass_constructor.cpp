/*
 * Plants sprites along the bottom edge and shears them with a travelling sine wave. The start
 * stores each blade's foot and phase in velocity components, and every step derives lean and
 * position afresh from those and local_time. Nothing here may therefore treat velocity as motion.
 */
#include "objects/ds_grass_constructor.h"

#include <cmath>
#include <numbers>

#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "stage/scene_reference.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

}  // namespace

void DS_GrassConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_GrassConstructor::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_GrassConstructor", current_version, *this); }

void DS_GrassConstructor::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_GrassConstructor::fields(params::FieldList& f)
{
    f.value("sway", sway);
    f.base<DS_BaseSpriteProp>(*this);
}

std::unique_ptr<DS_ABObj_Constructor> DS_GrassConstructor::clone() const { return std::make_unique<DS_GrassConstructor>(*this); }

// The blade's foot (base x) is kept in velocity.z and its phase in velocity.y.
void DS_GrassConstructor::initialise_sprite(SpriteRecord& sprite)
{
    sprite.position.x = uniform(left_px(), right_px());
    // Reads half_height, so the sprite's size must be set before this runs.
    sprite.position.y = bottom_px() - sprite.half_height;
    sprite.velocity.z = sprite.position.x;
    sprite.velocity.y = uniform(0.0f, kPi / 2);
    sprite.u_axis = {random_even() ? 1.0f : -1.0f, 0, 0};
}

void DS_GrassConstructor::advance_sprite(SpriteRecord& sprite)
{
    const float w = static_cast<float>(stage::scene_reference().width);
    // The phase uses the leaned position left by the previous step, not the stored foot.
    const float s = std::sin(local_time + sprite.velocity.y + sprite.position.x / w * 2 * kPi);
    const float e = std::tan(s * sway * kPi / 180.0f);  // the lean's horizontal run per pixel up
    sprite.v_axis = {e, 1, 0};
    // Moves the centre against the shear so that the foot stays in place: at 3 degrees e is about
    // 0.052, so a half height of 100 shifts the centre about 5.2 pixels.
    sprite.position.x = sprite.velocity.z - e * sprite.half_height;
}
