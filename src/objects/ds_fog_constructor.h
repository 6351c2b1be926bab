// objects/ds_fog_constructor.h: DS_FogConstructor, large translucent sprites drifting.
//
// Each sprite drifts at its own random velocity (up to the drift in either direction),
// bounces when its centre leaves the rectangle, turns a little every frame and breathes
// between the alpha factor's limits at its fade rate.
// Depends on objects/ds_particle_system_ctrl.h. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/ds_particle_system_ctrl.h"
#include "params/field_list.h"

class DS_FogConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr std::int32_t current_version = 1;

    DS_FogConstructor();
    DS_FogConstructor(const DS_FogConstructor&) = default;
    ~DS_FogConstructor() override = default;

    // Record: drift x, drift y, then the DS_BaseSpriteProp record (version not consulted).
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    // Fog start: a random point, velocity, alpha factor and spin.
    void initialise_sprite(SpriteRecord& sprite) override;
    // Fog step: drift, breathe, bounce by the centre, turn.
    void advance_sprite(SpriteRecord& sprite) override;

    float drift_x = 40;  // largest horizontal speed, pixels a second
    float drift_y = 40;  // largest vertical speed, pixels a second
};
