/*
 * Shears a still image each frame: the top edge slides sideways while the midpoint of the bottom
 * edge stays put. advance_sprite leaves u_axis alone and derives v_axis and the position afresh
 * from local_time, so no error builds up between frames.
 */
#include "objects/ds_flower_constructor.h"

#include <cmath>
#include <numbers>

#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"

void DS_FlowerConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_FlowerConstructor::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_FlowerConstructor", current_version, *this); }

void DS_FlowerConstructor::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_FlowerConstructor::fields(params::FieldList& f)
{
    f.value("sway", sway);
    f.base<DS_StatObjConstructor>(*this);
}

std::unique_ptr<DS_ABObj_Constructor> DS_FlowerConstructor::clone() const { return std::make_unique<DS_FlowerConstructor>(*this); }

void DS_FlowerConstructor::advance_sprite(SpriteRecord& sprite)
{
    constexpr float pi = std::numbers::pi_v<float>;
    const float lean = sway * std::sin(local_time);                            // degrees
    const float e = 1.0f / std::tan((180.0f - (lean + 90.0f)) * pi / 180.0f);  // tan(lean)
    sprite.v_axis = core::vec3_transform_coord({e, 1, 0}, turn);
    const float hh = sprite.half_height;
    // The slanted v_axis carries the bottom edge e x hh along u_axis, so the centre moves back by
    // as much. A lean of 1.5 degrees and hh 100 give about 2.6 pixels.
    sprite.position.x = static_cast<float>(placement.anchor_x.value()) - sprite.u_axis.x * hh * e;
    sprite.position.y = static_cast<float>(placement.anchor_y.value()) - e * hh * sprite.u_axis.y;
}
