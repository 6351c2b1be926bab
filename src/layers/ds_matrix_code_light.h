// layers/ds_matrix_code_light.h: DS_MatrixCodeLight, columns of falling glyphs.
//
// What it does: covers the layer with rain of glyphs cut from a vertical strip image (glyph k
// of n takes the band (k - 1)/n .. k/n, n = strip height / width + 2), one screen quad a glyph
// in one sprite batch a frame, tinted with colour 1 (steady and fading glyphs) or colour 2
// (bright and glowing ones). Background mode 0 draws the picture under the rain; mode 1 a
// black target with each glyph's opacity taken from the picture's luminance, so the picture
// shows through the rain; other modes draw no background. The simulation (MatrixRain) runs one
// step per frame, so its speed is per frame, not per second: update() steps it and keeps the
// glyphs to show (a frame played without being drawn still moves the rain, as in the saver,
// where every frame is drawn); the draw turns them into quads through the current view.
// Sizes from the document are bounded: a glyph size of 0 counts as 1, the density is kept in
// 1..100, and a grid beyond max_cells grows its cells until it fits, saying so on stderr.
// What it does not do: own objects or fade (the slide does).
// Per frame: one rain step, one sweep into the batch, one buffer write a chunk; no allocation.
// Depends on scene/ds_2d_light.h, layers/ (rain, sprite batch), params, gfx.
// Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "params/field_list.h"
#include "params/media_color.h"
#include "params/media_param_t.h"
#include "params/scaled_param.h"
#include "scene/ds_2d_light.h"
#include "layers/matrix_rain.h"
#include "layers/screen_sprite_batch.h"

class DS_MatrixCodeLight final : public DS_2D_Light {
public:
    static constexpr std::int32_t current_version = 2;
    // At most this many cells (and glyph quads): 131072 quads are 14.7 MB of vertices.
    static constexpr std::uint32_t max_cells = 1u << 17;

    DS_MatrixCodeLight();
    ~DS_MatrixCodeLight() override;

    // Record: glyph size, density, glow count (uint32), changes, background mode, drop mode,
    // colour 1, colour 2 (int32), brightness (uint32, notifying), the glyph image link from
    // version 2, then the DS_2D_Light record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    void prepare_after_loading() override;
    void restore_device_objects() override;
    void release_shown_objects() override;
    void draw_own_picture() override;
    void update(float time) override;
    void set_picture_position(std::int32_t mode) override;
    void draw_textured_screen_quad(const stage::TexturedScreenQuad& quad) override;
    void settings_changed() override;

    [[nodiscard]] const layers::MatrixRain& rain() const { return rain_; }
    [[nodiscard]] const layers::ScreenSpriteBatch& batch() const { return batch_; }
    [[nodiscard]] std::uint32_t glyph_count() const { return glyph_count_; }
    // The luminance map's value at map texel (x, y), 0..1; empty map: 1.
    [[nodiscard]] float luminance(std::uint32_t x, std::uint32_t y) const;

    MediaParamT<std::uint32_t> glyph_size{16};        // cell size, pixels of the picture (0 counts as 1)
    MediaParamT<std::uint32_t> density{20};           // drop frequency, 1..100
    MediaParamT<std::uint32_t> glow_count{50};        // one more than the glowing cells
    MediaParamT<std::int32_t> changes{0};             // non-zero: random cells flare up
    MediaParamT<std::int32_t> background_mode{0};     // 0 picture, 1 luminance from the picture, else none
    MediaParamT<std::int32_t> drop_mode{2};           // 0 scroll in, 1 write in place, 2 either
    MediaColor colour_1;                              // steady glyphs, 0x00BBGGRR
    MediaColor colour_2;                              // bright and glowing glyphs
    UINTSclaleTo<float> brightness{0, -0.01f, 1.0f};  // glyph opacity, 1.0 at value 0
    DS_ImageFileLink glyph_image;                     // default: resource_ids::code_glyphs

private:
    void rain_settings_changed();
    void load_glyphs();
    void build_luminance_map();
    // The rain and the batch for the current picture and settings (allocates).
    void recreate_rain();
    [[nodiscard]] gfx::Color tint(int brightness_class, std::uint32_t column, std::uint32_t row) const;

    // A glyph the last step left visible.
    struct ShownGlyph {
        std::uint32_t column = 0, row = 0;
        std::uint8_t glyph = 0;
        std::uint8_t brightness = 0;  // 2 bright or glowing, 1 steady, 0 fading
    };

    layers::MatrixRain rain_;
    layers::ScreenSpriteBatch batch_;
    std::shared_ptr<gfx::Texture> glyph_texture_;
    std::uint32_t glyph_count_ = 2;
    std::vector<float> luminance_;   // 256 x 256 in background mode 1, else empty
    std::vector<ShownGlyph> shown_;  // capacity: the batch's
    std::uint32_t shown_count_ = 0;
    std::uint32_t last_count_ = 0;  // glyph cells of the last sweep
    bool restored_ = false;         // device objects made (the batch has buffers)
    ParamBinder<DS_MatrixCodeLight> binder_{*this};
};
