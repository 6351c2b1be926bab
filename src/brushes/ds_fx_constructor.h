// brushes/ds_fx_constructor.h: DS_FX_Constructor, the description every shader brush shares.
//
// A brush runs an effect over its layer, limited by a painted mask: every frame it advances
// its own time (the speed parameter's clock: steps of at most 0.2 s, times the speed), feeds
// the effect its parameters and draws the layer's full-screen quad through it. Technique
// "Main" draws over what is there; "MainFX" (technique flag non-zero) reads the scene drawn
// so far as "Background" and redraws the frame through the mask. Each kind (light, water,
// waves, ...) adds its parameters and its draw; most end with feed_and_draw().
//
// The render object is DS_BrushObj, over a private copy (clone()). A brush that has no effect
// or no mask draws nothing, says why once when VISTALOOM_VERBOSE is set, and does not ask the
// layer for the scene, so the frame stays as if the brush were absent.
// What it does not do: keep its mask (the resource manager holds painted masks by GUID).
// Depends on stage (object roots, render interface, resource manager), params, gfx effects.
// Threading: the render thread; advance and draw allocate nothing and never throw.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "params/field_list.h"
#include "params/file_link.h"
#include "params/media_param_t.h"
#include "params/media_speed_param.h"
#include "params/scaled_param.h"
#include "platform/guid.h"
#include "stage/ds_abobj.h"

namespace gfx {
class Texture;
}  // namespace gfx
namespace media {
class Effect;
}  // namespace media

class DS_FX_Constructor : public DS_ABObj_Constructor {
public:
    static constexpr std::int32_t current_version = 2;

    ~DS_FX_Constructor() override;

    // The base part of every brush record: speed, technique flag, mask key, reserved text and
    // flag, effect file, size (version 2), then the DS_ABObj_Constructor record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    // A DS_BrushObj over a copy of this description, with its effect and mask in place.
    [[nodiscard]] std::unique_ptr<DS_ABObj> create_render_object() const override;
    // A new mask key; the mask and the reserved text are dropped.
    void renew_identity() override;

    // ---- the render object's side --------------------------------------------------------
    // Takes the effect from the current resource manager and `mask`. Kinds that load more
    // (textures, meshes) extend it and call this first.
    virtual void load_device_resources(std::shared_ptr<gfx::Texture> mask);
    // Before a device reset: the effect lets go of the scene texture fed to it as
    // "Background", so the reset can free the layer's render targets.
    void release_device_objects();
    // Advances the brush time to absolute time `time` (seconds).
    virtual void advance(float time) { speed.advance(time); }
    // Feeds the effect and draws onto `layer`; only called when can_draw().
    virtual void draw(DS_ABRender& layer) = 0;
    // True when the brush has what it draws with (effect and mask).
    [[nodiscard]] bool can_draw() const { return effect_ != nullptr && mask_texture_ != nullptr; }
    // True when the effect is there (a brush a layer owns draws without a mask).
    [[nodiscard]] bool has_effect() const { return effect_ != nullptr; }
    // The loaded effect; only when has_effect().
    [[nodiscard]] media::Effect& effect() const { return *effect_; }
    [[nodiscard]] bool mask_texture_missing() const { return mask_texture_ == nullptr; }
    [[nodiscard]] bool uses_scene() const { return technique_flag.value() != 0; }
    // The brush time: seconds of the speed clock.
    [[nodiscard]] float brush_time() const { return speed.phase(); }

    MediaSpeedParam speed;                           // brush-time rate, set by each kind
    MediaParamT<std::int32_t> technique_flag{0};     // 0 "Main", else "MainFX" (reads the scene)
    DS_HLSLEffectFile effect_file;                   // the authoring module and the kind's id
    UINTSclaleTo<float> size{50, 0.02f, 0.0f};       // output 1.0; divides "Scale"
    platform::Guid mask_key = platform::new_guid();  // the painted mask's key
    ds_string reserved_text;                         // stored and written, never consulted
    bool reserved_flag = true;                       // stored and written, never consulted

protected:
    // `speed_value` x `speed_scale` is the kind's default rate; `effect_id` its effect.
    DS_FX_Constructor(std::uint32_t speed_value, float speed_scale, std::int32_t effect_id);
    DS_FX_Constructor(const DS_FX_Constructor&) = default;

    // The feed every kind but the fire ends with: "Scale" from the picture's aspect and the
    // size, the technique, "Mask", "Background", then the full-screen quad through the effect.
    void feed_and_draw(DS_ABRender& layer);

    [[nodiscard]] const std::shared_ptr<gfx::Texture>& mask_texture() const { return mask_texture_; }

private:
    std::shared_ptr<media::Effect> effect_;       // shared by every brush of the same file
    std::shared_ptr<gfx::Texture> mask_texture_;  // shared with the resource manager
};
