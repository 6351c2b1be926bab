// layers/ds_flame_light.h: DS_FlameLight, a layer that burns and shimmers.
//
// On top of the base layer it adds two optional effects. A fire: a band of flames over the
// lower 65 % of the picture (moved down by the fire offset, 0.5 % of the picture's height a
// unit), drawn right after the picture with the layer's own DS_FireFX through its technique
// "AsEffect". A heat haze: the whole layer, picture and objects, is drawn into the layer's
// render-target pair, and its finish draws that texture to the real target through a
// distortion effect (technique "BumpmapDistortLow2") whose bump map scrolls with the
// distortion clock. A distortion effect that cannot be loaded switches the haze off; the layer
// then draws straight to the target.
// Defaults (resource_ids): fire pattern flame_layer_pattern, noise fire_noise, haze bump map haze_bump, haze effect heat_haze_effect.
// Depends on scene/ds_2d_light.h, brushes/ds_fire_fx.h. Threading: the render thread only;
// update and draw allocate nothing and never throw.
#pragma once

#include <memory>

#include "brushes/ds_fire_fx.h"
#include "params/field_list.h"
#include "params/media_speed_param.h"
#include "params/scaled_param.h"
#include "scene/ds_2d_light.h"
#include "stage/picture_quad.h"

class DS_FlameLight final : public DS_2D_Light {
public:
    static constexpr std::int32_t current_version = 2;

    DS_FlameLight();
    ~DS_FlameLight() override;

    // Record: fire enabled, distortion enabled (int32), fire offset (uint32), the fire's speed
    // (version 1 only), bump image and effect links, distortion speed, strength and bump scale
    // (notifying), the fire's own record (version 2; version 1 has two image links there, read
    // and dropped), then the DS_2D_Light record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    void prepare_after_loading() override;
    void restore_device_objects() override;
    void release_shown_objects() override;
    void hand_over_scene_targets(DS_2D_Light& next) override;
    void finish() override;
    void draw_own_picture() override;
    void update(float time) override;
    [[nodiscard]] bool needs_scene_input() const override { return distortion_enabled.value() == 1; }
    void settings_changed() override;

    [[nodiscard]] DS_FireFX& fire() { return *fire_; }
    [[nodiscard]] const stage::PictureQuad& fire_mesh() const { return fire_mesh_; }
    [[nodiscard]] bool has_distortion_effect() const { return distortion_effect_ != nullptr; }

    MediaParamT<std::int32_t> fire_enabled{1};
    MediaParamT<std::int32_t> distortion_enabled{1};     // 1: draw through the heat haze
    MediaParamT<std::uint32_t> fire_offset{0};           // moves the band down, 0.5 % a unit
    DS_ImageFileLink bump_image;                         // resource_ids::haze_bump, "Bumpmap"
    DS_HLSLEffectFile distortion_effect_file;            // resource_ids::heat_haze_effect
    MediaSpeedParam distortion_speed{50, 0.001f, 0.0f};  // drives "Offset"
    UINTSclaleTo<float> strength{25, 0.002f, 0.0f};      // "stenght" is 0.05 x this
    UINTSclaleTo<float> bump_scale{88, -0.009f, 1.0f};   // "bump_scale"

private:
    std::unique_ptr<DS_FireFX> fire_;
    stage::PictureQuad fire_mesh_;
    stage::PictureQuad distortion_quad_;
    std::shared_ptr<media::Effect> distortion_effect_;  // shared with the resource manager
    std::shared_ptr<gfx::Texture> bump_texture_;
    float aspect_ = 1.0f;  // picture height / width
};
