// objects/ds_fx_particle_system_ctrl.h: DS_FXParticleSystemCtrl, a particle level with an
// effect file.
//
// The effect comes from the current resource manager, made once and shared by every user of
// the same file; load_effect() takes it (and a family takes its textures there too). A file
// that cannot be found or compiled leaves no effect.
// What it does not do: draw (the glowing render object does, objects/ds_glowing_obj.h).
// Depends on objects/ds_particle_system_ctrl.h, params/file_link.h, media/effect.h.
// Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/ds_particle_system_ctrl.h"
#include "params/field_list.h"
#include "params/file_link.h"

namespace media {
class Effect;
}

class DS_FXParticleSystemCtrl : public DS_ParticleSystemCtrl {
public:
    static constexpr std::int32_t current_version = 1;

    ~DS_FXParticleSystemCtrl() override;

    // Record: the effect file's key, then the DS_BaseSpriteProp record (version not consulted).
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    // The effect of the effect file from the current resource manager (none without one).
    virtual void load_effect();

    DS_HLSLEffectFile effect_file;
    std::shared_ptr<media::Effect> effect;  // shared with the resource manager and copies

protected:
    DS_FXParticleSystemCtrl();
    DS_FXParticleSystemCtrl(const DS_FXParticleSystemCtrl&);
};
