/*
 * Keeps the link to an effect file and turns its key into a shared effect on request. Reading a
 * record sets the link but loads nothing, so load_effect must run afterwards for effect to match
 * it.
 */
#include "objects/ds_fx_particle_system_ctrl.h"

#include "media/effect.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"

DS_FXParticleSystemCtrl::DS_FXParticleSystemCtrl() = default;
DS_FXParticleSystemCtrl::DS_FXParticleSystemCtrl(const DS_FXParticleSystemCtrl&) = default;
DS_FXParticleSystemCtrl::~DS_FXParticleSystemCtrl() = default;

void DS_FXParticleSystemCtrl::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_FXParticleSystemCtrl::write(DS_IOF_Virtual& out) const
{
    params::write_fields(out, u"DS_FXParticleSystemCtrl", current_version, *this);
}

void DS_FXParticleSystemCtrl::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_FXParticleSystemCtrl::fields(params::FieldList& f)
{
    f.link("effect", effect_file, params::KeyKind::Effect);
    f.base<DS_BaseSpriteProp>(*this);
}

void DS_FXParticleSystemCtrl::load_effect()
{
    DS_DocResManager* manager = resources::current_resource_manager();
    // Without a manager an effect loaded earlier is dropped too, so users of effect have to test
    // it for null.
    effect = manager != nullptr ? manager->effect(effect_file.key()) : nullptr;
}
