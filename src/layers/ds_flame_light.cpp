#include "layers/ds_flame_light.h"

#include "gfx/device.h"
#include "media/effect.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "params/param_io.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "core/resource_ids.h"

namespace {

// The flames cover this share of the picture's height, up from the band's bottom edge.
constexpr float kFireBandHeight = 0.65f;
// The band's pattern stops just short of its bottom edge, so the hot bed is not clipped.
constexpr float kFireBandBottomV = 0.95f;

std::unique_ptr<DS_FireFX> layer_fire()
{
    auto fire = std::make_unique<DS_FireFX>();
    fire->pattern_image.store_without_notify(params::FileKey::authoring_resource(core::resource_ids::flame_layer_pattern));
    fire->noise_image.store_without_notify(params::FileKey::authoring_resource(core::resource_ids::fire_noise));
    return fire;
}

}  // namespace

DS_FlameLight::DS_FlameLight()
    : bump_image(params::FileKey::authoring_resource(core::resource_ids::haze_bump)),
      distortion_effect_file(params::FileKey::authoring_resource(core::resource_ids::heat_haze_effect)),
      fire_(layer_fire())
{
}

DS_FlameLight::~DS_FlameLight() = default;

void DS_FlameLight::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_FlameLight::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_FlameLight", current_version, *this); }

void DS_FlameLight::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_FlameLight::fields(params::FieldList& f)
{
    f.param("fire_enabled", fire_enabled, params::Apply::stored);
    f.param("distortion_enabled", distortion_enabled, params::Apply::stored);
    f.param("fire_offset", fire_offset, params::Apply::stored);
    f.param("fire_speed", fire_->speed, params::Apply::notify, {.until = 1});  // later versions keep the whole fire
    f.link("bump_image", bump_image, params::KeyKind::Picture);
    f.link("distortion_effect", distortion_effect_file, params::KeyKind::Effect);
    f.param("distortion_speed", distortion_speed, params::Apply::notify);
    f.param("strength", strength, params::Apply::notify);
    f.param("bump_scale", bump_scale, params::Apply::notify);
    // The stored fire is read into the layer's own (it has no device resources yet), so what a
    // cut-short record lacks keeps the layer's fire settings.
    f.hook({.read = [this](document::RecordReader& in) { in.read_base<DS_FireFX>(*fire_); },
            .write = [this](DS_IOF_Virtual& out) { fire_->write(out); },
            .describe =
                [this](params::FieldVisitor& fields) {
                    fields.group("fire", [this](params::FieldVisitor& inner) { fire_->describe(inner); });
                }},
           {.since = 2});
    // Version 1 holds two picture links here that nothing uses.
    f.hook({.read =
                [](document::RecordReader& in) {
                    for (int i = 0; i < 2; ++i) {
                        params::FileKey dropped;
                        params::read_wire(in, dropped);
                    }
                }},
           {.until = 1});
    f.base<DS_2D_Light>(*this);
}

void DS_FlameLight::prepare_after_loading()
{
    DS_2D_Light::prepare_after_loading();
    distortion_effect_.reset();
    bump_texture_.reset();
    if (DS_DocResManager* resources = resources::current_resource_manager()) {
        bump_texture_ = DS_DocResManager::first_texture(resources->textures(bump_image.key())).texture;
        distortion_effect_ = resources->effect(distortion_effect_file.key());
    }
    if (distortion_effect_ == nullptr) distortion_enabled.store_without_notify(0);
    settings_changed();
    fire_->load_device_resources(nullptr);
}

void DS_FlameLight::settings_changed()
{
    DS_2D_Light::settings_changed();
    const auto w = static_cast<float>(picture_width()), h = static_cast<float>(picture_height());
    gfx::Device* device = resources::current_device();
    distortion_quad_.assign(device, {{{0, h, 0, 0, 1}, {0, 0, 0, 0, 0}, {w, h, 0, 1, 1}, {w, 0, 0, 1, 0}}});
    aspect_ = w > 0 ? h / w : 1.0f;
    const float bottom = (1.0f + 0.005f * static_cast<float>(fire_offset.value())) * h;
    const float top = bottom - kFireBandHeight * h;
    fire_mesh_.assign(device,
                      {{{0, top, 0, 0, 0}, {w, top, 0, 1, 0}, {0, bottom, 0, 0, kFireBandBottomV}, {w, bottom, 0, 1, kFireBandBottomV}}});
}

void DS_FlameLight::restore_device_objects()
{
    // The base step first: besides the pair it restores the shared effects after a reset,
    // which this layer's haze and fire draw with too.
    DS_2D_Light::restore_device_objects();
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    using gfx::RenderState;
    using gfx::SamplerState;
    using gfx::TextureStageState;
    const auto u = [](auto v) { return static_cast<std::uint32_t>(v); };
    device->set_render_state(RenderState::CullMode, u(gfx::Cull::None));
    device->set_render_state(RenderState::Lighting, 0);
    device->set_transform(gfx::TransformType::World, core::Matrix::identity());
    device->set_texture_stage_state(1, TextureStageState::TexCoordIndex, 1);
    device->set_texture_stage_state(0, TextureStageState::TexCoordIndex, 0);
    device->set_texture_stage_state(0, TextureStageState::ColorArg1, gfx::ta::texture);
    device->set_texture_stage_state(0, TextureStageState::ColorArg2, gfx::ta::current);
    device->set_texture_stage_state(0, TextureStageState::ColorOp, u(gfx::TextureOp::SelectArg1));
    device->set_texture_stage_state(1, TextureStageState::ColorArg1, gfx::ta::texture);
    device->set_texture_stage_state(1, TextureStageState::ColorOp, u(gfx::TextureOp::Disable));
    for (std::uint32_t sampler = 0; sampler < 4; ++sampler) {
        device->set_sampler_state(sampler, SamplerState::MinFilter, u(gfx::TextureFilter::Linear));
        device->set_sampler_state(sampler, SamplerState::MagFilter, u(gfx::TextureFilter::Linear));
    }
    device->set_render_state(RenderState::AlphaBlendEnable, 1);
    device->set_render_state(RenderState::SrcBlend, u(gfx::Blend::SrcAlpha));
    device->set_render_state(RenderState::DestBlend, u(gfx::Blend::InvSrcAlpha));
    device->set_sampler_state(0, SamplerState::AddressU, u(gfx::TextureAddress::Clamp));
    device->set_sampler_state(0, SamplerState::AddressV, u(gfx::TextureAddress::Clamp));
    device->set_render_state(RenderState::ZEnable, 0);
    set_size(width(), height());
}

void DS_FlameLight::release_shown_objects()
{
    // The haze effect holds the pair's texture from the last frame; the pair must be free to go.
    if (distortion_effect_ != nullptr) distortion_effect_->set_texture("SceneTex", nullptr);
    DS_2D_Light::release_shown_objects();
}

void DS_FlameLight::hand_over_scene_targets(DS_2D_Light& next)
{
    // As at a reset: the haze effect must not keep a texture of the pair it no longer draws.
    if (distortion_effect_ != nullptr) distortion_effect_->set_texture("SceneTex", nullptr);
    DS_2D_Light::hand_over_scene_targets(next);
}

void DS_FlameLight::update(float time)
{
    fire_->advance(time);
    DS_2D_Light::update(time);
    if (distortion_effect_ == nullptr) return;
    distortion_speed.advance(time);
    const float t = distortion_speed.phase();
    const float b = bump_scale.output();
    const float offset[2] = {t, -t};
    const float scale[2] = {b, aspect_ * b};
    distortion_effect_->set_float("stenght", 0.05f * strength.output());
    distortion_effect_->set_float_array("Offset", offset, 2);
    distortion_effect_->set_float_array("bump_scale", scale, 2);
}

void DS_FlameLight::draw_own_picture()
{
    DS_2D_Light::draw_own_picture();
    if (fire_enabled.value() == 0 || !fire_->has_effect()) return;
    fire_->feed_noise_layer(view_transforms(fire_mesh_.frame));
    media::Effect& fx = fire_->effect();
    fx.set_technique("AsEffect");
    draw_with_effect(fire_mesh_, fx);
}

void DS_FlameLight::finish()
{
    // The chain was begun only when the layer asked for the scene; finishing one that was not
    // would draw whatever the pair held from an earlier frame.
    if (needs_scene_input()) {
        const std::shared_ptr<gfx::Texture>& scene = end_chain(false).current_texture();
        if (distortion_effect_ != nullptr) {
            media::Effect& fx = *distortion_effect_;
            fx.set_texture("SceneTex", scene);
            fx.set_texture("Bumpmap", bump_texture_);
            fx.set_technique("BumpmapDistortLow2");
            draw_with_effect(distortion_quad_, fx);
        }
    }
    if (gfx::Device* device = resources::current_device()) {
        device->set_render_state(gfx::RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
        DS_2D_Light::finish();
        device->set_render_state(gfx::RenderState::AlphaBlendEnable, 1);
    }
}
