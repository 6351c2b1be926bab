#include "objects/ds_fx_particle_system_ctrl.h"

#include "document/record_writer.h"
#include "gfx/effect.h"
#include "stage/current.h"
#include "stage/doc_res_manager.h"

DS_FXParticleSystemCtrl::DS_FXParticleSystemCtrl() = default;
DS_FXParticleSystemCtrl::DS_FXParticleSystemCtrl(const DS_FXParticleSystemCtrl&) = default;
DS_FXParticleSystemCtrl::~DS_FXParticleSystemCtrl() = default;

void DS_FXParticleSystemCtrl::read(document::RecordReader& in, std::int32_t /*version*/)
{
    effect_file.read(in);
    in.read_base<DS_BaseSpriteProp>(*this);
}

void DS_FXParticleSystemCtrl::write(DS_IOF_Virtual& out) const
{
    document::write_frame(out, u"DS_FXParticleSystemCtrl", current_version);
    effect_file.write(out);
    DS_BaseSpriteProp::write(out);
}

void DS_FXParticleSystemCtrl::describe(params::FieldVisitor& fields)
{
    DS_BaseSpriteProp::describe(fields);
    params::field(fields, "effect", effect_file, params::KeyKind::Effect);
}

void DS_FXParticleSystemCtrl::load_effect()
{
    DS_DocResManager* manager = stage::current_resource_manager();
    effect = manager != nullptr ? manager->effect(effect_file.key()) : nullptr;
}
