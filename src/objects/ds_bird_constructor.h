// objects/ds_bird_constructor.h: DS_BirdConstructor, fish of the sky.
//
// Birds swim as fish do, then keep a brisk pace: a horizontal speed of at least 0.7 x swim x
// and a vertical speed pulled towards a steady downward drift of 0.7 x swim y, so a flock
// crosses the sky gliding slowly down rather than hovering. At the bottom edge the glide turns
// upwards, so no bird sinks out of its rectangle.
// Depends on objects/ds_fish_constructor.h. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/ds_fish_constructor.h"
#include "params/field_list.h"

class DS_BirdConstructor : public DS_FishConstructor {
public:
    static constexpr std::int32_t current_version = 1;

    DS_BirdConstructor() = default;
    DS_BirdConstructor(const DS_BirdConstructor&) = default;
    ~DS_BirdConstructor() override = default;

    // Record: nothing of its own, then a complete DS_FishConstructor record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    // Swim step, then the bird's pace.
    void advance_sprite(SpriteRecord& sprite) override;
};
