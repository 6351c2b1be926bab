// objects/ds_fish_constructor.h: DS_FishConstructor, wanderers that swim back and forth.
//
// Each sprite swims at its own velocity (up to swim x and swim y pixels a second either way),
// faces the way it swims (a negative half width mirrors the picture, which is painted facing
// right), turns round once it has left the rectangle at a side, bounces off its top and
// bottom, and once a second of show time may change its pace. Birds and ghosts are fish with
// a step of their own after the swim step.
// Depends on objects/ds_particle_system_ctrl.h. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/ds_particle_system_ctrl.h"
#include "params/field_list.h"

class DS_FishConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr std::int32_t current_version = 1;

    DS_FishConstructor() = default;
    DS_FishConstructor(const DS_FishConstructor&) = default;
    ~DS_FishConstructor() override = default;

    // Record: swim x, swim y, then the DS_BaseSpriteProp record (version not consulted).
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    void initialise_sprite(SpriteRecord& sprite) override { swim_start(sprite); }
    void advance_sprite(SpriteRecord& sprite) override { swim_step(sprite); }

    float swim_x = 80;  // largest horizontal speed, pixels a second
    float swim_y = 50;  // largest vertical speed, pixels a second

protected:
    // A random velocity and point of the rectangle, the sprite's extents, facing its way.
    void swim_start(SpriteRecord& sprite) const;
    // Move; turn round past a side, bounce at the top and bottom; maybe a new pace.
    void swim_step(SpriteRecord& sprite) const;
};
