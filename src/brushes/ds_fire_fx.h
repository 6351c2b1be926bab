// brushes/ds_fire_fx.h: DS_FireFX, flames on a mesh of their own.
//
// The flames cover a quad of the layer (the area, four corners in picture pixels) divided into
// a 9 x 9 grid of vertices. Their effect scrolls three layers of noise upward at different
// rates ("c11", "c12", "c13") and bends a flame pattern with them; the colour runs from
// "ColorK1" at the base to "ColorK1" + "ColorK2" at the tips. The effect places the grid
// itself ("WorldViewProj") and finds the mask and the scene under each pixel through the
// layer's view ("ViewProj", "bg_scale_factor"). Effect resource_ids::fire_effect, pattern picture
// 93, noise picture 8; brush time runs at 1 per second.
// The flame layer draws one of these as its fire band through technique "AsEffect", with
// only the noise-layer feed (feed_noise_layer()).
// Depends on brushes/ds_fx_constructor.h, params, stage (indexed mesh, render interface).
// Threading: the render thread only; advance and draw allocate nothing.
#pragma once

#include <memory>

#include "brushes/ds_fx_constructor.h"
#include "params/field_list.h"
#include "params/media_color.h"
#include "params/media_quad.h"
#include "stage/indexed_mesh.h"
#include "stage/screen_quad.h"
#include "stage/view_transforms.h"

namespace gfx {
class IndexBuffer;
class VertexBuffer;
}  // namespace gfx

class DS_FireFX final : public DS_FX_Constructor {
public:
    static constexpr std::int32_t current_version = 2;
    static constexpr std::uint32_t grid_side = 9;  // vertices along each edge of the grid

    DS_FireFX();
    DS_FireFX(const DS_FireFX&) = default;

    // Record: version 2 holds area, colours A and B, reserved int A, pattern and noise images,
    // reserved int B, density, brightness and pattern scale (notifying); version 1 holds none
    // of them. Then the brush base part.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override { return std::make_unique<DS_FireFX>(*this); }

    // The effect and mask, the pattern and noise textures, then the grid from the area.
    void load_device_resources(std::shared_ptr<gfx::Texture> mask) override;
    void draw(DS_ABRender& layer) override;
    // What every fire draw feeds the effect: the layer's `view` of the mesh, the two textures
    // and the three noise scrolls.
    void feed_noise_layer(const stage::ViewTransforms& view);

    // The grid's 81 vertices as the area and the pattern scale give them (position, u, v).
    [[nodiscard]] std::array<stage::PictureVertex, grid_side * grid_side> grid_vertices() const;
    [[nodiscard]] const stage::IndexedMesh& grid() const { return grid_; }

    MediaQuad area;                                       // the quad the flames cover
    MediaColor colour_a{0x00FFFF};                        // tips (yellow)
    MediaColor colour_b{0x0000FF};                        // base (red)
    MediaParamT<std::int32_t> reserved_a{0};              // stored and written, never consulted
    DS_ImageFileLink pattern_image;                       // resource_ids::fire_pattern
    DS_ImageFileLink noise_image;                         // resource_ids::fire_noise
    MediaParamT<std::int32_t> reserved_b{0};              // stored and written, never consulted
    UINTSclaleTo<float> density{100, 0.01f, -1.0f};       // 0.0
    UINTSclaleTo<float> brightness{15, 0.02f, 0.0f};      // 0.3
    UINTSclaleTo<float> pattern_scale{100, 0.01f, 0.0f};  // divides the grid's u

private:
    void build_grid();

    std::shared_ptr<gfx::Texture> pattern_texture_;
    std::shared_ptr<gfx::Texture> noise_texture_;
    std::shared_ptr<gfx::VertexBuffer> grid_vertices_;
    std::shared_ptr<gfx::IndexBuffer> grid_indices_;
    stage::IndexedMesh grid_;
};
