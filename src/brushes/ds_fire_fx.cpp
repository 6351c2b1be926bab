/*
 * Draws flames on a 9 x 9 vertex mesh instead of the layer's full-screen quad.
 * load_device_resources() fetches the textures and builds the mesh from the area and the pattern
 * scale, so later changes to either show only after the next load. Each draw() then feeds the
 * effect the view, the noise scrolls, the colours and the mask, and draws the mesh. The scrolls
 * follow the brush time, which the base class advances.
 */
#include "brushes/ds_fire_fx.h"

#include <algorithm>
#include <cstring>

#include "gfx/buffer.h"
#include "gfx/device.h"
#include "media/effect.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "stage/ds_abrender.h"
#include "core/resource_ids.h"

namespace {

// 9 vertices per edge give 8 cells per edge, 81 vertices and 8 * 8 * 2 = 128 triangles.
constexpr std::uint32_t kCells = DS_FireFX::grid_side - 1;
constexpr std::uint32_t kVertices = DS_FireFX::grid_side * DS_FireFX::grid_side;
constexpr std::uint32_t kTriangles = kCells * kCells * 2;

// A pattern scale of 0 would stretch the pattern infinitely thin; the smallest step keeps it
// finite.
constexpr float kSmallestPatternScale = 0.01f;

// Interpolates position and texture coordinates together, so the pattern stays tied to the mesh
// however the quad is shaped. t = 0 gives a, t = 1 gives b.
stage::PictureVertex blend(const stage::PictureVertex& a, const stage::PictureVertex& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

void set_colour(media::Effect& fx, std::string_view name, float r, float g, float b)
{
    const float rgb[3] = {r, g, b};
    fx.set_float_array(name, rgb, 3);
}

}  // namespace

// The default rate is 50 * 0.02 = 1 unit of brush time per second.
DS_FireFX::DS_FireFX()
    : DS_FX_Constructor(50, 0.02f, core::resource_ids::fire_effect),
      pattern_image(params::FileKey::authoring_resource(core::resource_ids::fire_pattern)),
      noise_image(params::FileKey::authoring_resource(core::resource_ids::fire_noise))
{
}

void DS_FireFX::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_FireFX::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_FireFX", current_version, *this); }

void DS_FireFX::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_FireFX::fields(params::FieldList& f)
{
    // Version 1 holds only the brush level.
    constexpr params::Limits v2{.since = 2};
    // The order of these calls is the record's layout, so the two reserved fields must keep their
    // places even though nothing draws with them.
    f.group("area", area, v2);
    f.colour("colour_a", colour_a, params::Apply::stored, v2);
    f.colour("colour_b", colour_b, params::Apply::stored, v2);
    f.param("reserved_a", reserved_a, params::Apply::stored, v2);
    f.link("pattern_image", pattern_image, params::KeyKind::Picture, v2);
    f.link("noise_image", noise_image, params::KeyKind::Picture, v2);
    f.param("reserved_b", reserved_b, params::Apply::stored, v2);
    f.param("density", density, params::Apply::notify, v2);
    f.param("brightness", brightness, params::Apply::notify, v2);
    f.param("pattern_scale", pattern_scale, params::Apply::notify, v2);
    f.base<DS_FX_Constructor>(*this);
}

std::array<stage::PictureVertex, DS_FireFX::grid_side * DS_FireFX::grid_side> DS_FireFX::grid_vertices() const
{
    // A smaller scale repeats the pattern more often: an output of 0.5 gives u = 2, and an output
    // of 0 is raised to 0.01 and gives u = 100.
    const float u = 1.0f / std::max(pattern_scale.output(), kSmallestPatternScale);
    const auto corner = [this](std::size_t i, float cu, float cv) {
        const core::Vector3 p = area.corners[i].value();
        return stage::PictureVertex{p.x, p.y, p.z, cu, cv};
    };
    // Corners 0 and 1 share u = 0, corners 2 and 3 share the far u; v runs from 0 to 1 within each
    // pair. Another corner order in the area would twist or mirror the mesh.
    const stage::PictureVertex v0 = corner(0, 0, 0), v1 = corner(1, 0, 1), v2 = corner(2, u, 0), v3 = corner(3, u, 1);
    std::array<stage::PictureVertex, kVertices> out{};
    for (std::uint32_t r = 0; r <= kCells; ++r) {
        const float across = static_cast<float>(r) / kCells;
        // Bilinear blend: p and q slide along the two u edges, then the inner loop crosses from p
        // to q. Row r therefore fixes u and column c fixes v; r = 4, c = 8 gives half of the far u
        // and v = 1.
        const stage::PictureVertex p = blend(v0, v2, across), q = blend(v1, v3, across);
        for (std::uint32_t c = 0; c <= kCells; ++c) out[r * grid_side + c] = blend(p, q, static_cast<float>(c) / kCells);
    }
    return out;
}

void DS_FireFX::build_grid()
{
    // grid_ holds plain pointers into the two buffers, so it is cleared before they are released.
    // Every early return below leaves it empty, which draw() takes as nothing to draw.
    grid_ = {};
    grid_vertices_.reset();
    grid_indices_.reset();
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    const auto vertices = grid_vertices();
    std::array<std::uint16_t, kTriangles * 3> indices{};
    std::size_t k = 0;
    for (std::uint32_t r = 0; r < kCells; ++r) {
        for (std::uint32_t c = 0; c < kCells; ++c) {
            // a is the cell's first vertex. Its two triangles share the edge from a + 1 to a + 9:
            // for r = 1, c = 2, a is 11 and the indices are 11, 12, 20 and 20, 12, 21. The highest
            // index is 80, well within 16 bits.
            const auto a = static_cast<std::uint16_t>(r * grid_side + c);
            for (const std::uint32_t offset : {0u, 1u, grid_side, grid_side, 1u, grid_side + 1})
                indices[k++] = static_cast<std::uint16_t>(a + offset);
        }
    }
    constexpr auto vertex_bytes = static_cast<std::uint32_t>(sizeof(vertices));
    constexpr auto index_bytes = static_cast<std::uint32_t>(sizeof(indices));
    void* data = nullptr;
    if (platform::failed(
            device->create_vertex_buffer(vertex_bytes, gfx::usage::write_only, gfx::fvf::pt, gfx::Pool::Managed, grid_vertices_)) ||
        platform::failed(
            device->create_index_buffer(index_bytes, gfx::usage::write_only, gfx::Format::Index16, gfx::Pool::Managed, grid_indices_))) {
        // One buffer without the other is of no use, so both are dropped.
        grid_vertices_.reset();
        grid_indices_.reset();
        return;
    }
    if (platform::succeeded(grid_vertices_->lock(0, vertex_bytes, &data))) {
        std::memcpy(data, vertices.data(), vertex_bytes);
        (void)grid_vertices_->unlock();
    }
    if (platform::succeeded(grid_indices_->lock(0, index_bytes, &data))) {
        std::memcpy(data, indices.data(), index_bytes);
        (void)grid_indices_->unlock();
    }
    // Filled in last, once both buffers exist. The shared pointers in the members keep the buffers
    // alive for these plain ones.
    grid_ = {grid_vertices_.get(), grid_indices_.get(),     gfx::fvf::pt, sizeof(stage::PictureVertex), kVertices,
             kTriangles,           core::Matrix::identity()};
}

void DS_FireFX::load_device_resources(std::shared_ptr<gfx::Texture> mask)
{
    // The base call takes over the mask and finds the effect; the mask argument is empty
    // afterwards.
    DS_FX_Constructor::load_device_resources(std::move(mask));
    if (DS_DocResManager* resources = resources::current_resource_manager()) {
        pattern_texture_ = DS_DocResManager::first_texture(resources->textures(pattern_image.key())).texture;
        noise_texture_ = DS_DocResManager::first_texture(resources->textures(noise_image.key())).texture;
    }
    build_grid();
}

void DS_FireFX::feed_noise_layer(const stage::ViewTransforms& view)
{
    // Needs a loaded effect, since effect() dereferences it unchecked. The effect is shared
    // between brushes of the same file, so these values are fed again for each draw rather than
    // once at load.
    media::Effect& fx = effect();
    fx.set_matrix("WorldViewProj", view.world_view_projection);
    fx.set_matrix("ViewProj", view.view_projection);
    fx.set_texture("Noise", noise_texture_);
    fx.set_texture("Pattern", pattern_texture_);
    const float t = brush_time();
    // Only the second component moves, at three different rates, so the noise layers slide past
    // one another: at t = 2 the offsets are 2.6, 4.2 and 4.6.
    const float c11[2] = {0, 1.3f * t}, c12[2] = {0, 2.1f * t}, c13[2] = {0, 2.3f * t};
    fx.set_float_array("c11", c11, 2);
    fx.set_float_array("c12", c12, 2);
    fx.set_float_array("c13", c13, 2);
}

void DS_FireFX::draw(DS_ABRender& layer)
{
    if (grid_.vertices == nullptr) return;
    media::Effect& fx = effect();
    const stage::ViewTransforms view = layer.view_transforms(grid_.frame);
    feed_noise_layer(view);
    const float scale[2] = {view.target_per_picture_x, view.target_per_picture_y};
    fx.set_float_array("bg_scale_factor", scale, 2);
    const auto channel = [](std::uint8_t c) { return static_cast<float>(c) / 255.0f; };
    const float br = channel(colour_b.red()), bg = channel(colour_b.green()), bb = channel(colour_b.blue());
    set_colour(fx, "ColorK1", br, bg, bb);
    // ColorK2 is the difference from base to tip, so a channel may be negative. The default yellow
    // over red gives ColorK1 = (1, 0, 0) and ColorK2 = (0, 1, 0), which add up to yellow.
    set_colour(fx, "ColorK2", channel(colour_a.red()) - br, channel(colour_a.green()) - bg, channel(colour_a.blue()) - bb);
    fx.set_texture("Mask", mask_texture());
    fx.set_texture("Background", layer.background_texture());
    fx.set_float("Brightness", brightness.output());
    fx.set_float("Density", density.output());
    // The technique is fixed here; the technique flag that feed_and_draw() consults plays no part.
    fx.set_technique("Main");
    layer.draw_indexed_with_effect(grid_, fx);
}
