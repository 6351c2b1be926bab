#include "objects/ds_stat_obj_constructor.h"

#include <cmath>
#include <numbers>

#include "document/record_writer.h"
#include "params/param_io.h"
#include "stage/scene_reference.h"

DS_StatObjConstructor::DS_StatObjConstructor()
{
    placement.anchor_x.set_value(stage::scene_reference().width / 2);
    placement.anchor_y.set_value(stage::scene_reference().height / 2);
}

void DS_StatObjConstructor::read(document::RecordReader& in, std::int32_t version)
{
    placement.read(in);
    params::read_stored(in, angle);
    if (version == 1) {
        params::read_stored(in, flip_vertical);
        params::read_stored(in, flip_horizontal);
    }
    in.read_base<DS_BaseSpriteProp>(*this);
}

void DS_StatObjConstructor::write(DS_IOF_Virtual& out) const
{
    document::write_frame(out, u"DS_StatObjConstructor", current_version);
    placement.write(out);
    params::write_value(out, angle);
    DS_BaseSpriteProp::write(out);
}

void DS_StatObjConstructor::describe(params::FieldVisitor& fields)
{
    DS_BaseSpriteProp::describe(fields);
    fields.group("placement", [this](params::FieldVisitor& pixels) { placement.describe(pixels); });
    params::field(fields, "angle", angle);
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

void DS_StatObjConstructor::initialise_sprite(SpriteRecord& sprite)
{
    const auto x = static_cast<float>(placement.anchor_x.value()), y = static_cast<float>(placement.anchor_y.value());
    sprite.position = {x, y, 0};
    set_half_extents(sprite, sprite.size_factor * static_cast<float>(size.value()) * 0.5f);
    refresh_colour(sprite);
    turn = gfx::matrix_rotation_z(static_cast<float>(angle.value()) * -std::numbers::pi_v<float> / 180.0f);
    sprite.u_axis = gfx::vec3_transform_coord({1, 0, 0}, turn);
    sprite.v_axis = gfx::vec3_transform_coord({0, 1, 0}, turn);
    const float hw = sprite.half_width, hh = sprite.half_height;
    const gfx::Vector3 &u = sprite.u_axis, &v = sprite.v_axis;
    placement.left.set_value(to_pixels(x - std::fabs(u.x * hw) - std::fabs(v.x * hh)));
    placement.right.set_value(to_pixels(x + std::fabs(u.x * hw) + std::fabs(v.x * hh)));
    placement.top.set_value(to_pixels(y - std::fabs(v.y * hh) - std::fabs(u.y * hw)));
    placement.bottom.set_value(to_pixels(y + std::fabs(v.y * hh) + std::fabs(u.y * hw)));
}
