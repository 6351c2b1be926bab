// objects/ds_glow_effect_ctrl.h: DS_GlowEffectCtrl, sprites drawn with a shader glow.
//
// Its render object (objects/ds_glowing_obj.h) draws the sprites into a small target with the
// glow texture (the second image), lays that glow over the scene drawn so far in the glow
// colour and strength, and draws the sprites on top with the sprite texture (the main image).
// load_effect() takes the effect and both textures; per_frame_hook() runs before the sprites
// move each frame (families give it a body).
// Depends on objects/ds_fx_particle_system_ctrl.h, params. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/ds_fx_particle_system_ctrl.h"
#include "params/field_list.h"
#include "params/media_color.h"
#include "params/scaled_param.h"

namespace gfx {
class Texture;
}

class DS_GlowEffectCtrl : public DS_FXParticleSystemCtrl {
public:
    static constexpr std::int32_t current_version = 1;

    ~DS_GlowEffectCtrl() override;

    // Record: glow colour, glow strength, then the DS_FXParticleSystemCtrl record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    // A DS_GlowingObj over a copy of this description.
    [[nodiscard]] std::unique_ptr<DS_ABObj> create_render_object() const override;
    // The effect, then the glow texture (second image) and the sprite texture (main image).
    void load_effect() override;
    // Runs at the start of every advance of the render object.
    virtual void per_frame_hook() {}

    MediaColor glow_colour{0x000000};                     // 0x00BBGGRR
    UINTSclaleTo<float> glow_strength{100, 0.01f, 0.0f};  // percent; output 1.0 at 100
    std::shared_ptr<gfx::Texture> glow_texture;           // first texture of the second image
    std::shared_ptr<gfx::Texture> sprite_texture;         // first texture of the main image

protected:
    DS_GlowEffectCtrl();
    DS_GlowEffectCtrl(const DS_GlowEffectCtrl&);
};
