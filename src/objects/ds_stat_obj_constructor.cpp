/*
 * Describes a still picture and places its sprites: initialise_sprite turns anchor, angle and size
 * into a centre, two axes and half extents. It then writes the surrounding upright box into the
 * placement, and screen_quad and hit_test work from that box, so they follow the last placing and
 * not a later change of angle or size. Loading, saving and description share one field list.
 */
#include "objects/ds_stat_obj_constructor.h"

#include <cmath>
#include <numbers>

#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "stage/scene_reference.h"

DS_StatObjConstructor::DS_StatObjConstructor()
{
    placement.anchor_x.set_value(stage::scene_reference().width / 2);
    placement.anchor_y.set_value(stage::scene_reference().height / 2);
}

void DS_StatObjConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_StatObjConstructor::write(DS_IOF_Virtual& out) const
{
    params::write_fields(out, u"DS_StatObjConstructor", current_version, *this);
}

void DS_StatObjConstructor::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_StatObjConstructor::fields(params::FieldList& f)
{
    f.group("placement", placement);
    f.param("angle", angle, params::Apply::stored);
    // Version 1 keeps the flips here; later ones in the sprite level.
    f.param("flip_vertical", flip_vertical, params::Apply::stored, {.until = 1});
    f.param("flip_horizontal", flip_horizontal, params::Apply::stored, {.until = 1});
    f.base<DS_BaseSpriteProp>(*this);
}

std::unique_ptr<DS_ABObj> DS_StatObjConstructor::create_render_object() const { return make_sprite_array_object(1); }

std::unique_ptr<DS_ABObj_Constructor> DS_StatObjConstructor::clone() const { return std::make_unique<DS_StatObjConstructor>(*this); }

std::array<stage::PictureVertex, 4> DS_StatObjConstructor::screen_quad() const
{
    const auto l = static_cast<float>(placement.left.value()), r = static_cast<float>(placement.right.value());
    const auto t = static_cast<float>(placement.top.value()), b = static_cast<float>(placement.bottom.value());
    return {{{l, b, 0, 0, 0}, {l, t, 0, 0, 0}, {r, b, 0, 0, 0}, {r, t, 0, 0, 0}}};
}

bool DS_StatObjConstructor::hit_test(float x, float y) const { return placement.contains(x, y); }

// Sprites of one set share anchor and angle but have their own size factor, so the box left in the
// placement is that of the sprite placed last.
void DS_StatObjConstructor::initialise_sprite(SpriteRecord& sprite)
{
    const auto x = static_cast<float>(placement.anchor_x.value()), y = static_cast<float>(placement.anchor_y.value());
    sprite.position = {x, y, 0};
    set_half_extents(sprite, sprite.size_factor * static_cast<float>(size.value()) * 0.5f);
    refresh_colour(sprite);
    // With y down, the negative angle turns counter-clockwise on screen: an angle of 90 sends the
    // width axis from (1, 0) to (0, -1), which points up.
    turn = core::matrix_rotation_z(static_cast<float>(angle.value()) * -std::numbers::pi_v<float> / 180.0f);
    sprite.u_axis = core::vec3_transform_coord({1, 0, 0}, turn);
    sprite.v_axis = core::vec3_transform_coord({0, 1, 0}, turn);
    const float hw = sprite.half_width, hh = sprite.half_height;
    const core::Vector3 &u = sprite.u_axis, &v = sprite.v_axis;
    // The box reaches as far as both turned half axes together, hence the absolute values. Half
    // extents 20 and 10 at 90 degrees give about 10 to each side and 20 up and down, before
    // truncation to whole pixels.
    placement.left.set_value(to_pixels(x - std::fabs(u.x * hw) - std::fabs(v.x * hh)));
    placement.right.set_value(to_pixels(x + std::fabs(u.x * hw) + std::fabs(v.x * hh)));
    placement.top.set_value(to_pixels(y - std::fabs(v.y * hh) - std::fabs(u.y * hw)));
    placement.bottom.set_value(to_pixels(y + std::fabs(v.y * hh) + std::fabs(u.y * hw)));
}
