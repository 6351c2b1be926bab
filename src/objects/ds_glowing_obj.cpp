/*
 * Draws a glow behind sprites with an effect. Construction takes over a description, shapes the
 * sprites, loads the effect and creates the off-screen target. After that advance moves the
 * sprites, and draw works in three passes: glow into the target, scene plus glow onto the screen,
 * sprites on top. The target is released and created again with the device objects.
 */
#include "objects/ds_glowing_obj.h"

#include "gfx/device.h"
#include "media/effect.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "stage/ds_abrender.h"
#include "stage/screen_quad.h"

DS_GlowingObj::DS_GlowingObj(std::unique_ptr<DS_GlowEffectCtrl> description)
    // The reference is taken before the pointer moves: `owned` is a reference, not a copy.
    : DS_GlowingObj(*description, std::move(description))
{
}

// description and glow_ still refer to the live object after DS_ABObj takes it over, since moving
// a unique_ptr leaves the address unchanged.
DS_GlowingObj::DS_GlowingObj(DS_GlowEffectCtrl& description, std::unique_ptr<DS_GlowEffectCtrl>&& owned)
    : DS_ABObj(std::move(owned)), ParticleGeomArray(description), glow_(&description)
{
    // The sprite texture's aspect shapes the sprites, as the main image does for plain sets.
    DS_DocResManager* manager = resources::current_resource_manager();
    const float aspect =
        manager != nullptr ? DS_DocResManager::first_texture(manager->textures(description.main_image.key())).aspect : 1.0f;
    start(aspect);
    glow_->load_effect();
    restore_device_objects();
}

DS_GlowingObj::~DS_GlowingObj() = default;

void DS_GlowingObj::release_device_objects() { glow_target_.release(); }

void DS_GlowingObj::restore_device_objects()
{
    // A failed creation is tolerated here because draw checks valid() and falls back to the plain
    // scene.
    if (gfx::Device* device = resources::current_device()) (void)glow_target_.create(*device, kGlowSize, kGlowSize);
}

void DS_GlowingObj::advance(float time)
{
    glow_->per_frame_hook();
    advance_sprites(time);
    rebuild_vertices();
}

void DS_GlowingObj::put_back_scene(DS_ABRender& layer)
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr || layer.background_texture() == nullptr) return;
    const gfx::SurfaceDesc bb = device->back_buffer_desc();
    // The corners sit half a pixel up and left: a width of 800 spans -0.5 to 799.5, still 800
    // pixels.
    const float w = static_cast<float>(bb.width) - 0.5f, h = static_cast<float>(bb.height) - 0.5f;
    stage::TexturedScreenQuad quad;
    quad.vertices = {{{-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
                      {w, -0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
                      {-0.5f, h, 0, 1, 0xFFFFFFFFu, 0, 1},
                      {w, h, 0, 1, 0xFFFFFFFFu, 1, 1}}};
    quad.texture = layer.background_texture().get();
    layer.draw_textured_screen_quad(quad);
}

void DS_GlowingObj::draw(DS_ABRender& layer)
{
    gfx::Device* device = resources::current_device();
    media::Effect* effect = glow_->effect.get();
    if (device == nullptr || effect == nullptr || !glow_target_.valid()) {
        // The scene drawn so far still has to reach the screen, though the sprites are left out.
        put_back_scene(layer);
        return;
    }
    const stage::SpriteBatch sprites = batch();

    // The glow: the sprites with the glow texture, brightest wins, in the object's own target.
    effect->set_texture("Texture1", glow_->glow_texture);
    effect->set_technique("Blend_Max");
    glow_target_.begin(*device);
    layer.push_target(kGlowSize, kGlowSize, 3);
    (void)device->clear(gfx::clear::target, 0x00000000u, 1.0f, 0);
    if (glow_->glow_texture) layer.draw_sprite_array_with_effect(sprites, *effect);
    // Drawing into the target has to end before the next pass reads it as a texture.
    glow_target_.end(*device);
    layer.pop_target();

    // The scene drawn so far with the glow laid over it, on the whole screen.
    effect->set_technique(glow_->blend_mode.value() == 1 ? "Blend_Screen" : "Blend_Normal");
    const std::uint32_t bgr = glow_->glow_colour.value();
    // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128 / 255 = 0.502 and blue 1. The
    // fourth entry is the strength.
    const float colour[4] = {static_cast<float>(bgr & 0xFFu) / 255.0f, static_cast<float>(bgr >> 8 & 0xFFu) / 255.0f,
                             static_cast<float>(bgr >> 16 & 0xFFu) / 255.0f, glow_->glow_strength.output()};
    effect->set_float_array("BlendColor", colour, 4);
    effect->set_texture("Texture1", layer.background_texture());
    effect->set_texture("Texture2", glow_target_.current_texture());
    layer.draw_with_effect(layer.full_screen_quad(), *effect);

    // The sprites themselves on top.
    effect->set_technique("Common");
    // Texture1 has to be set again, as the previous pass left the scene in it.
    effect->set_texture("Texture1", glow_->sprite_texture);
    if (glow_->sprite_texture) layer.draw_sprite_array_with_effect(sprites, *effect);
}
