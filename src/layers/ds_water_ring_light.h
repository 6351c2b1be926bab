// layers/ds_water_ring_light.h: DS_WaterRingLight, the picture under water with rings.
//
// What it does: shows the layer's picture (or, with "through scene", the whole slide drawn so
// far) as if it lay under a water surface on which drops fall and spread rings. A WaterSurface
// height field runs four sub-steps a frame; its mesh (lit with one directional light for the
// specular highlights, texture coordinates from the refracted view rays) is written to one
// dynamic vertex buffer a frame and drawn as one indexed strip, looking straight down through
// an orthographic projection that fits the water to the target, and then follows the camera
// and the picture position like the plain picture.
// Grids beyond 65536 vertices (16-bit indices) are clamped with a message on stderr.
// What it does not do: use an effect (fixed-function only); light the objects drawn over it
// (lighting is on only while the water draws).
// Per frame: the simulation and one buffer write; no allocation.
// Depends on scene/ds_2d_light.h, layers/water_surface.h, params, gfx.
// Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "params/field_list.h"
#include "params/media_param_t.h"
#include "params/scaled_param.h"
#include "scene/ds_2d_light.h"
#include "layers/water_surface.h"

namespace gfx {
class IndexBuffer;
class VertexBuffer;
}  // namespace gfx

class DS_WaterRingLight final : public DS_2D_Light {
public:
    static constexpr std::int32_t current_version = 2;

    DS_WaterRingLight();
    ~DS_WaterRingLight() override;

    // Record: from version 2 wave speed, grid stretch, grid density, drop strength, damping,
    // refraction depth (uint32, stored), drop rate, specular, shininess (uint32, notifying);
    // then through scene (int32) and the DS_2D_Light record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    void prepare_after_loading() override;
    void restore_device_objects() override;
    void release_shown_objects() override;
    void finish() override;
    void draw_own_picture() override;
    void update(float time) override;
    void set_size(std::int32_t width, std::int32_t height) override;
    void set_picture_position(std::int32_t mode) override;
    void draw_coloured_screen_quad(const stage::ScreenQuad& quad) override;
    void draw_textured_screen_quad(const stage::TexturedScreenQuad& quad) override;
    [[nodiscard]] bool needs_scene_input() const override { return through_scene.value() == 1; }

    [[nodiscard]] layers::WaterSurface& surface() { return surface_; }
    [[nodiscard]] const core::Matrix& projection() const { return projection_; }

    MediaParamT<std::int32_t> through_scene{0};             // 1: the water shows the whole slide
    MediaParamT<std::uint32_t> wave_speed{0};               // speed factor 1 + 0.02 x value
    MediaParamT<std::uint32_t> grid_stretch{0};             // rows factor 1 + 0.01 x value
    MediaParamT<std::uint32_t> grid_density{0};             // columns factor 1 + 0.01 x value
    MediaParamT<std::uint32_t> drop_strength{50};           // 0.1 + 0.007 x value
    MediaParamT<std::uint32_t> damping{50};                 // 50: 0.99 a sub-step
    MediaParamT<std::uint32_t> refraction_depth{20};        // 0.01 x value
    UINTSclaleTo<float> drop_rate{30, 1.0f / 60.0f, 0.0f};  // drops a second, 0.5
    UINTSclaleTo<float> specular{90, 0.01f, 0.0f};          // grey of the material's specular
    UINTSclaleTo<float> shininess{50, 0.8f, 0.0f};          // specular power, 40

private:
    void surface_settings_changed();
    // Sizes the surface (resetting it) and makes its buffers when the device is there.
    void size_surface();
    void draw_water(gfx::Texture* texture);

    layers::WaterSurface surface_;
    std::shared_ptr<gfx::VertexBuffer> vertices_;
    std::shared_ptr<gfx::IndexBuffer> indices_;
    core::Matrix eye_view_ = core::Matrix::identity();
    core::Matrix projection_ = core::Matrix::identity();
    float last_drop_time_ = 0;  // seconds
    std::int32_t saved_width_ = 0, saved_height_ = 0;
    bool restored_ = false;  // device objects made
    ParamBinder<DS_WaterRingLight> binder_{*this};
};
