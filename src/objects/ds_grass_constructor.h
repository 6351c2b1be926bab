// objects/ds_grass_constructor.h: DS_GrassConstructor, blades swaying in the wind.
//
// Each blade stands on the rectangle's bottom edge at a random place, some mirrored, and
// leans up to `sway` degrees either way about its foot. The lean follows a sine of local time
// whose phase is the blade's own plus one full turn per scene width, so a wave runs across
// the meadow. The picture is sheared, not turned: the foot stays put.
// Depends on objects/ds_particle_system_ctrl.h. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/ds_particle_system_ctrl.h"
#include "params/field_list.h"

class DS_GrassConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr std::int32_t current_version = 1;

    DS_GrassConstructor() = default;
    DS_GrassConstructor(const DS_GrassConstructor&) = default;
    ~DS_GrassConstructor() override = default;

    // Record: sway, then the DS_BaseSpriteProp record (version not consulted).
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    // Blade start: a foot on the bottom edge, a phase, maybe mirrored.
    void initialise_sprite(SpriteRecord& sprite) override;
    // Blade step: lean with the wave about the foot.
    void advance_sprite(SpriteRecord& sprite) override;

    float sway = 3;  // largest lean, degrees
};
