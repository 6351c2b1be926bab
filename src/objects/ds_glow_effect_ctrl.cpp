/*
 * Describes glowing sprites and builds the object that draws them. create_render_object hands that
 * object a completed copy of the description, and the object calls load_effect on its copy to
 * fetch the effect and both textures from the current manager.
 */
#include "objects/ds_glow_effect_ctrl.h"

#include "objects/ds_glowing_obj.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"

DS_GlowEffectCtrl::DS_GlowEffectCtrl() = default;
DS_GlowEffectCtrl::DS_GlowEffectCtrl(const DS_GlowEffectCtrl&) = default;
DS_GlowEffectCtrl::~DS_GlowEffectCtrl() = default;

void DS_GlowEffectCtrl::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_GlowEffectCtrl::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_GlowEffectCtrl", current_version, *this); }

void DS_GlowEffectCtrl::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_GlowEffectCtrl::fields(params::FieldList& f)
{
    f.colour("glow_colour", glow_colour, params::Apply::stored);
    f.param("glow_strength", glow_strength, params::Apply::notify);
    f.base<DS_FXParticleSystemCtrl>(*this);
}

std::unique_ptr<DS_ABObj> DS_GlowEffectCtrl::create_render_object() const
{
    std::unique_ptr<DS_ABObj_Constructor> copy = clone();
    auto* glow = dynamic_cast<DS_GlowEffectCtrl*>(copy.get());
    // Until the cast has succeeded, copy remains the owner, so this return frees the clone. After
    // release the raw pointer is the only handle until the next line takes ownership.
    if (glow == nullptr) return nullptr;
    copy.release();
    std::unique_ptr<DS_GlowEffectCtrl> description(glow);
    // This has to come before the object is built, because its constructor already looks up the
    // images.
    if (DS_DocResManager* manager = resources::current_resource_manager()) description->complete_legacy_images(*manager);
    return std::make_unique<DS_GlowingObj>(std::move(description));
}

void DS_GlowEffectCtrl::load_effect()
{
    DS_FXParticleSystemCtrl::load_effect();
    DS_DocResManager* manager = resources::current_resource_manager();
    // The base call has then set effect to null, while both textures keep what they held.
    if (manager == nullptr) return;
    glow_texture = DS_DocResManager::first_texture(manager->textures(second_image.key())).texture;
    sprite_texture = DS_DocResManager::first_texture(manager->textures(main_image.key())).texture;
}
