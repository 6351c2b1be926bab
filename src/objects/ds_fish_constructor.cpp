/*
 * Moves sprites about the rectangle, using the sign of the half width as the facing. swim_start
 * sets up velocity, place and extents, and swim_step then works on that same record frame by
 * frame. Both are kept apart from the virtual methods so that a derived class can run the swim
 * step before its own.
 */
#include "objects/ds_fish_constructor.h"

#include <cmath>

#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "core/crt_random.h"

void DS_FishConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_FishConstructor::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_FishConstructor", current_version, *this); }

void DS_FishConstructor::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_FishConstructor::fields(params::FieldList& f)
{
    // Unlike the base level, this one stores its own fields ahead of the base record.
    f.value("swim_x", swim_x);
    f.value("swim_y", swim_y);
    f.base<DS_BaseSpriteProp>(*this);
}

std::unique_ptr<DS_ABObj_Constructor> DS_FishConstructor::clone() const { return std::make_unique<DS_FishConstructor>(*this); }

void DS_FishConstructor::swim_start(SpriteRecord& sprite) const
{
    sprite.velocity.x = uniform(-swim_x, swim_x);
    sprite.velocity.y = uniform(-swim_y, swim_y);
    sprite.velocity.z = 0;
    sprite.extra_velocity = {};
    sprite.position = random_point();
    set_half_extents(sprite, sprite.size_factor * static_cast<float>(size.value()) * 0.5f);
    refresh_colour(sprite);
    // Has to follow set_half_extents, which would overwrite the mirrored sign.
    if (sprite.velocity.x < 0) sprite.half_width = -sprite.half_width;
}

void DS_FishConstructor::swim_step(SpriteRecord& sprite) const
{
    float& vx = sprite.velocity.x;
    float& vy = sprite.velocity.y;
    sprite.position.x += frame_step * vx;
    sprite.position.y += frame_step * vy;
    // Turning only once wholly outside lets a fish swim off the side before it comes back.
    if (gone_left(sprite)) {
        // The sign is forced, not flipped: a sprite still outside on the next frame would
        // otherwise turn back outwards.
        vx = std::fabs(vx);
        sprite.half_width = std::fabs(sprite.half_width);
    } else if (gone_right(sprite)) {
        vx = -std::fabs(vx);
        sprite.half_width = -std::fabs(sprite.half_width);
    }
    if (sprite.position.y - sprite.half_height < top_px()) {
        vy = std::fabs(vy);
    } else if (sprite.position.y + sprite.half_height > bottom_px()) {
        vy = -std::fabs(vy);
    }
    // Show time, not local time: one chance a second however fast the object's clock runs.
    if (last_time - sprite.timer > 1) {
        // Restarted whether or not the draw below succeeds, so a failed chance waits another full
        // second.
        sprite.timer = last_time;
        if (core::crt_rand() % 2 != 0) {
            // Only the size of the draw counts, so the facing set earlier stays right.
            vx = std::copysign(uniform(-swim_x, swim_x), vx);  // keeps its heading
            vy = uniform(-swim_y, swim_y);
            sprite.velocity.z = 0;
        }
    }
}
