/*
 * Adds fading to the fish movement by running the inherited swim and fade steps one after the
 * other on the same sprite. The class keeps no state of its own and only sets starting values for
 * inherited fields.
 */
#include "objects/ds_ghost_constructor.h"

#include "params/field_reader.h"
#include "params/field_writer.h"

DS_GhostConstructor::DS_GhostConstructor()
{
    swim_x = 50;
    swim_y = 50;
    fade_speed = 0.66f;
    transparency.set_value(50);
    size_factor_min = 1;
    size_factor_max = 1;
}

void DS_GhostConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_GhostConstructor::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_GhostConstructor", current_version, *this); }

void DS_GhostConstructor::fields(params::FieldList& f) { f.base<DS_FishConstructor>(*this); }

std::unique_ptr<DS_ABObj_Constructor> DS_GhostConstructor::clone() const { return std::make_unique<DS_GhostConstructor>(*this); }

void DS_GhostConstructor::initialise_sprite(SpriteRecord& sprite)
{
    swim_start(sprite);
    // Random starts keep the ghosts from fading in unison; the colour is refreshed afterwards so
    // that it reflects the new factor.
    sprite.alpha_factor = uniform(0.0f, 1.0f);
    refresh_colour(sprite);
}

void DS_GhostConstructor::advance_sprite(SpriteRecord& sprite)
{
    swim_step(sprite);
    fade_step(sprite);
}
