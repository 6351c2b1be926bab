// objects/ds_lighting_constructor.h: DS_LightingConstructor, lightning bolts.
//
// Each sprite is a bolt that strikes at a random place inside the rectangle (tilted up to
// 22.5 degrees either way, mirrored at random), flashes, flickers back to full now and then,
// fades within a sixth of a second and waits in the dark; a dark bolt strikes again with an
// even chance every second of local time. The sprite's alpha factor is the flash brightness,
// its timer the local time of its last event. Added to the scene by default.
// Depends on objects/ds_particle_system_ctrl.h. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/ds_particle_system_ctrl.h"
#include "params/field_list.h"

class DS_LightingConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr std::int32_t current_version = 1;

    DS_LightingConstructor();
    DS_LightingConstructor(const DS_LightingConstructor&) = default;
    ~DS_LightingConstructor() override = default;

    // Record: a DS_BaseSpriteProp record only.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    // Bolt start: a new place, tilt and mirror, dark.
    void initialise_sprite(SpriteRecord& sprite) override;
    // Bolt step: fade and flicker while flashing, strike now and then while dark.
    void advance_sprite(SpriteRecord& sprite) override;
};
