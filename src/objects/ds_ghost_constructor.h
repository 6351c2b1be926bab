// objects/ds_ghost_constructor.h: DS_GhostConstructor, fish that fade in and out.
//
// Ghosts swim as fish do, slower by default, and breathe between the alpha factor's limits at
// their fade speed; one that fades out entirely reappears somewhere else and fades back in.
// Depends on objects/ds_fish_constructor.h. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/ds_fish_constructor.h"
#include "params/field_list.h"

class DS_GhostConstructor : public DS_FishConstructor {
public:
    static constexpr std::int32_t current_version = 1;

    // Slower, half transparent, fading at 0.66 a second, all of one size.
    DS_GhostConstructor();
    DS_GhostConstructor(const DS_GhostConstructor&) = default;
    ~DS_GhostConstructor() override = default;

    // Record: nothing of its own, then a complete DS_FishConstructor record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    // Swim start at a random brightness.
    void initialise_sprite(SpriteRecord& sprite) override;
    // Swim step, then the fade step.
    void advance_sprite(SpriteRecord& sprite) override;
};
