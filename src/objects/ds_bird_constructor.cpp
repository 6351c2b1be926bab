#include "objects/ds_bird_constructor.h"

#include <cmath>

#include "params/field_reader.h"
#include "params/field_writer.h"

void DS_BirdConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_BirdConstructor::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_BirdConstructor", current_version, *this); }

void DS_BirdConstructor::fields(params::FieldList& f) { f.base<DS_FishConstructor>(*this); }

std::unique_ptr<DS_ABObj_Constructor> DS_BirdConstructor::clone() const { return std::make_unique<DS_BirdConstructor>(*this); }

void DS_BirdConstructor::advance_sprite(SpriteRecord& sprite)
{
    swim_step(sprite);
    float& vx = sprite.velocity.x;
    float& vy = sprite.velocity.y;
    const float glide = 0.7f * swim_y, pace = 0.7f * swim_x;
    if (std::fabs(vy) < glide) {
        // A bird that has just bounced off the bottom glides up instead: pulled down there,
        // a slow bird would sink out of its rectangle and stay lost below it.
        const bool at_bottom = sprite.position.y + sprite.half_height > bottom_px();
        vy = at_bottom ? -(glide + std::fabs(vy) * 0.3f / 0.7f) : glide + vy * 0.3f / 0.7f;
    }
    if (std::fabs(vx) < pace) vx = std::copysign(uniform(pace, swim_x), vx);
}
