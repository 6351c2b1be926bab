// objects/ds_glowing_obj.h: DS_GlowingObj, the render object of the glow families.
//
// Owns the private copy of a DS_GlowEffectCtrl and draws its sprite set with the description's
// effect, in three steps: the sprites with the glow texture into a 512 x 512 target of its own
// (brightest wins, technique "Blend_Max"); the layer's full-screen quad with the scene drawn
// so far and that glow, tinted by the glow colour and strength ("Blend_Screen" for blend mode
// 1, else "Blend_Normal"); the sprites again with the sprite texture ("Common"). It reads the
// scene, so the layer hands it the picture drawn so far, and it draws the whole screen.
// Without an effect it puts the scene back unchanged and draws nothing of its own.
// What it does not do: place or move sprites (the description's family does).
// Depends on stage/ds_abobj.h, stage/render_target_pair.h, objects/particle_geom_array.h,
// objects/ds_glow_effect_ctrl.h. Threading: the render thread only; advance and draw allocate
// nothing.
#pragma once

#include <memory>

#include "objects/ds_glow_effect_ctrl.h"
#include "objects/particle_geom_array.h"
#include "stage/ds_abobj.h"
#include "stage/render_target_pair.h"

class DS_GlowingObj final : public DS_ABObj, public ParticleGeomArray {
public:
    static constexpr std::uint32_t kGlowSize = 512;  // pixels, both sides of the glow target

    // Takes the description, loads its effect and textures and makes the glow target on the
    // current device (without one, sprites are made and nothing is drawn).
    explicit DS_GlowingObj(std::unique_ptr<DS_GlowEffectCtrl> description);
    ~DS_GlowingObj() override;

    void draw(DS_ABRender& layer) override;
    void advance(float time) override;
    void scene_size_changed() override {}
    void release_device_objects() override;
    void restore_device_objects() override;
    [[nodiscard]] bool reads_scene() const override { return true; }

    [[nodiscard]] const stage::RenderTargetPair& glow_target() const { return glow_target_; }

private:
    DS_GlowingObj(DS_GlowEffectCtrl& description, std::unique_ptr<DS_GlowEffectCtrl>&& owned);
    // The scene drawn so far back onto the target, as it was.
    void put_back_scene(DS_ABRender& layer);

    DS_GlowEffectCtrl* glow_;  // the same description as the base's, with its glow settings
    stage::RenderTargetPair glow_target_;
};
