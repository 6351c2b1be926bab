/*
 * Adds a random brightness, an extra turn and a fade to the flow's sprites. Both the start and the
 * step run the flow's version first and then the rain's own part on its result.
 */
#include "objects/ds_rain_constructor.h"

#include "params/field_reader.h"
#include "params/field_writer.h"

DS_RainConstructor::DS_RainConstructor() : drop_matrix(core::matrix_rotation_z(4.712389f))
{
    speed = 2000.0f;
    size_factor_min = 0.5f;
    size_factor_max = 1.0f;
    orientation.set_value(1);
    // Set last: the direction's controller computes the flow vectors with the speed above.
    direction.set_value(270);
}

void DS_RainConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_RainConstructor::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_RainConstructor", current_version, *this); }

void DS_RainConstructor::fields(params::FieldList& f) { f.base<DS_FlowConstructor>(*this); }

std::unique_ptr<DS_ABObj_Constructor> DS_RainConstructor::clone() const { return std::make_unique<DS_RainConstructor>(*this); }

void DS_RainConstructor::drop_start(SpriteRecord& sprite) const
{
    sprite.alpha_factor = uniform(0.0f, 1.0f);
    flow_shape(sprite);
    if (orientation.value() == 1) {
        // Turns the axes as flow_shape leaves them, so it has to follow that call. Other
        // orientation values keep the flow's axes.
        sprite.u_axis = core::vec3_transform_coord(sprite.u_axis, drop_matrix);
        sprite.v_axis = core::vec3_transform_coord(sprite.v_axis, drop_matrix);
    }
}

void DS_RainConstructor::initialise_sprite(SpriteRecord& sprite)
{
    DS_FlowConstructor::initialise_sprite(sprite);
    drop_start(sprite);
}

void DS_RainConstructor::advance_sprite(SpriteRecord& sprite)
{
    DS_FlowConstructor::advance_sprite(sprite);
    // Faded out: the drop starts again somewhere else and fades back in.
    fade_step(sprite);
}
