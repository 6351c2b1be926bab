// objects/ds_sparkle_constructor.h: DS_SparkleConstructor, glints that swell as they brighten.
//
// Each sparkle drifts slowly (up to 25 pixels a second either way), breathes between the
// alpha factor's limits and grows with its brightness: at full brightness it is its whole
// size, faded out about half that. One that fades out entirely starts again elsewhere.
// Depends on objects/ds_particle_system_ctrl.h. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/ds_particle_system_ctrl.h"
#include "params/field_list.h"

class DS_SparkleConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr std::int32_t current_version = 1;

    DS_SparkleConstructor() { author_flag = true; }
    DS_SparkleConstructor(const DS_SparkleConstructor&) = default;
    ~DS_SparkleConstructor() override = default;

    // Record: the DS_BaseSpriteProp record only (version not consulted).
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    // Sparkle start: a random drift, point of the rectangle and brightness.
    void initialise_sprite(SpriteRecord& sprite) override;
    // Sparkle step: drift, fade, size with brightness.
    void advance_sprite(SpriteRecord& sprite) override;
};
