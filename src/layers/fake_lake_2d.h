// layers/fake_lake_2d.h: FakeLake2D, a lake that mirrors the picture.
//
// What it does: turns a band at the bottom of the picture (the lake height's share of it)
// into a lake that shows, upside down, the band of the same height just above the horizon,
// rippled by a du/dv map through fixed-function bump environment mapping whose 2 x 2 matrix
// turns with the lake's clock; then tints it with the lake colour, strongest at the bottom edge,
// and softens the shore with a thin band above the horizon. Everything is in picture pixels,
// drawn through the shared view, so the lake stays on the picture whatever the mode and camera.
// The ripple map is the document's painted image under the ripple-map key (a signed du/dv
// picture, or an RGB normal map, which is converted); a document without one gets a ripple
// map made from the program's noise picture, so the water still moves.
// Sizes from the document are bounded: the reflection texture's side (128 x 2^detail) stops at
// 4096 with a message, and a lake height of 100 or more (no lake) draws the picture alone.
// What it does not do: need the scene as input, or use an effect.
// Per frame: four matrix values and three small draws from memory; no allocation.
// Depends on scene/ds_2d_light.h, params, stage (resource manager), gfx.
// Threading: the render thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "params/field_list.h"
#include "params/media_color.h"
#include "params/media_param_t.h"
#include "params/media_speed_param.h"
#include "params/scaled_param.h"
#include "platform/guid.h"
#include "scene/ds_2d_light.h"

class FakeLake2D final : public DS_2D_Light {
public:
    static constexpr std::int32_t current_version = 2;
    static constexpr std::uint32_t max_reflection_side = 4096;

    // One corner of the reflection: position (picture pixels), the ripple map's and the
    // picture's texture coordinates (28 bytes, format pt2).
    struct LakeVertex {
        float x = 0, y = 0, z = 0;
        float ripple_u = 0, ripple_v = 0;
        float u = 0, v = 0;
    };
    static_assert(sizeof(LakeVertex) == 28);

    FakeLake2D();
    ~FakeLake2D() override;

    // Record: from version 2 ripple scale, speed, lake height, gradient strength, tint strength,
    // horizon fade (uint32, notifying), ripple amplitude, shore band (uint32), reflection
    // detail, lake colour (int32); always the ripple-map key (GUID), reserved text and flag;
    // then the DS_2D_Light record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    void prepare_after_loading() override;
    void restore_device_objects() override;
    void draw_own_picture() override;
    void update(float time) override;
    void settings_changed() override;

    [[nodiscard]] const std::array<LakeVertex, 6>& lake_mesh() const { return mesh_; }
    [[nodiscard]] const std::array<stage::ColouredVertex, 4>& tint_quad() const { return tint_; }
    [[nodiscard]] const std::array<stage::ColouredVertex, 4>& shore_quad() const { return shore_; }
    [[nodiscard]] const std::array<float, 4>& bump_matrix() const { return bump_; }
    [[nodiscard]] const std::shared_ptr<gfx::Texture>& reflection_texture() const { return reflection_; }
    [[nodiscard]] const std::shared_ptr<gfx::Texture>& ripple_map() const { return ripple_map_; }

    MediaSpeedParam speed{50, 0.02f, 0.0f};                   // the lake's clock rate, 1.0
    UINTSclaleTo<float> ripple_scale{100, 0.01f, 0.0f};       // ripple-map repeats across the lake
    UINTSclaleTo<float> lake_height{25, -0.005f, 0.5f};       // the lake's share of the picture, 0.375
    UINTSclaleTo<float> gradient_strength{100, 0.01f, 0.0f};  // ripples flatten towards the horizon
    UINTSclaleTo<float> tint_strength{31, 0.008f, 0.0f};      // tint opacity at the bottom edge, 0.248
    UINTSclaleTo<float> horizon_fade{58, 0.01f, 0.0f};        // share of the tint gone at the horizon
    MediaParamT<std::uint32_t> ripple_amplitude{25};          // height of a made ripple map
    MediaParamT<std::uint32_t> shore_band{7};                 // picture pixels above the horizon
    MediaParamT<std::int32_t> reflection_detail{1};           // reflection side 128 x 2^(value mod 32)
    MediaColor lake_colour{0x408000};                         // 0x00BBGGRR
    platform::Guid ripple_key = platform::new_guid();         // the ripple map among painted images
    ds_string reserved_text;                                  // stored and written, never consulted
    bool reserved_flag = true;                                // stored and written, never consulted

private:
    void build_geometry();
    void build_reflection();
    void load_ripple_map();
    void set_ripple_states(gfx::Device& device) const;

    std::array<LakeVertex, 6> mesh_{};
    std::array<stage::ColouredVertex, 4> tint_{};
    std::array<stage::ColouredVertex, 4> shore_{};
    bool has_lake_ = false;                          // a lake height that leaves a lake
    std::array<float, 4> bump_{0.04f, 0, 0, 0.04f};  // m00, m01, m10, m11
    std::shared_ptr<gfx::Texture> reflection_;
    std::shared_ptr<gfx::Texture> ripple_map_;
    ParamBinder<FakeLake2D> binder_{*this};
};
