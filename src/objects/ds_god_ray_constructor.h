// objects/ds_god_ray_constructor.h: DS_GodRayConstructor, slanted shafts of light.
//
// Each ray is a tall sprite as high as the scene, `size` pixels wide, leaning by its slant
// (90 degrees is upright; less leans its foot to the left, more to the right). Rays drift
// slowly sideways, may change their drift four times a second, and breathe between the alpha
// factor's limits; a ray that fades out starts again elsewhere.
// Depends on objects/ds_particle_system_ctrl.h, params. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/ds_particle_system_ctrl.h"
#include "params/field_list.h"
#include "params/media_param_t.h"

class DS_GodRayConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr std::int32_t current_version = 1;

    DS_GodRayConstructor() = default;
    DS_GodRayConstructor(const DS_GodRayConstructor&) = default;
    ~DS_GodRayConstructor() override = default;

    // Record: slant (stored plainly), then the DS_BaseSpriteProp record (version not
    // consulted).
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    // Ray start: somewhere across the rectangle, the scene's height, leaning, a random drift
    // and brightness.
    void initialise_sprite(SpriteRecord& sprite) override;
    // Ray step: maybe a new drift, drift, fade.
    void advance_sprite(SpriteRecord& sprite) override;

    // The horizontal run of the ray per pixel down: 1 / tan of the slant's angle to the
    // horizontal, kept finite for slants of 0 and 180 degrees.
    [[nodiscard]] float lean() const;

    MediaParamT<std::uint32_t> slant{80};  // degrees from the horizontal; 90 upright
};
