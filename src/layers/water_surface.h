// layers/water_surface.h: the height field under the water-ring layer.
//
// A grid of nc x nr vertices over a Ws x Hs rectangle of the xz plane (y up), each with a
// height and a velocity. Drops push a 3 x 3 patch of velocities down; each step runs four
// sub-steps of a damped wave equation (the border held at 0, the mean level taken out so the
// water neither rises nor sinks), then fills the mesh: position, normal from the neighbours, a
// colour and texture coordinates from the view ray refracted at the surface into a sphere
// below it (the picture seen through the water). The index list is one triangle strip that
// spirals over the grid from the outer ring inwards.
// What it does not do: touch the device; the layer writes mesh() to its buffer.
// size() allocates; drop() and step() allocate nothing and never throw.
// Depends on core/crt_random.h. Threading: the render thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace layers {

// The mesh vertex: position, normal, colour 0xAARRGGBB, one texture coordinate (36 bytes,
// format xyz | normal | diffuse | tex1).
struct WaterVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 1, nz = 0;
    std::uint32_t colour = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(WaterVertex) == 36);

// Refraction at a water surface (index 1.333) by the cosine between view and normal, in 256
// steps: the vertex colour (opaque where the view grazes the surface) and the two factors that
// bend the view ray. Built once per process.
struct RefractionTable {
    std::array<float, 256> a{}, b{};
    std::array<std::uint32_t, 256> colour{};
};
[[nodiscard]] const RefractionTable& refraction_table();

struct WaterGrid {
    std::uint32_t columns = 4, rows = 4;
    bool clamped = false;  // the document asked for more than max_vertices
};

class WaterSurface {
public:
    static constexpr std::uint32_t max_vertices = 65536;  // 16-bit indices
    static constexpr std::uint32_t min_side = 4;
    static constexpr float eye_height = 120.0f;

    // The grid for a picture of aspect `aspect` (height / width) and the layer's density and
    // stretch settings: 128 columns times 1 + density / 100, rows by the aspect times 1 +
    // stretch / 100, both even, at most max_vertices in all and at least min_side a side.
    [[nodiscard]] static WaterGrid grid_for(float aspect, std::uint32_t density, std::uint32_t stretch);

    // Ws = 30 / aspect, Hs = 30; heights and velocities 0; the strip rebuilt.
    void size(float aspect, const WaterGrid& grid);
    // No grid, and no memory held for one, until the next size().
    void clear();

    // A drop at a random interior vertex.
    void drop();
    // A drop at vertex (column, row), which must be interior.
    void drop_at(std::uint32_t column, std::uint32_t row);
    // Four sub-steps, then the mesh.
    void step();
    // The mesh from the current heights (step() ends with it).
    void fill_mesh();

    float wave_speed = 1.0f;
    float drop_strength = 0.5f;
    float damping = 0.99f;
    float refraction_depth = 0.2f;

    [[nodiscard]] std::uint32_t columns() const { return nc_; }
    [[nodiscard]] std::uint32_t rows() const { return nr_; }
    [[nodiscard]] float width() const { return ws_; }
    [[nodiscard]] float depth() const { return hs_; }
    [[nodiscard]] float height(std::uint32_t column, std::uint32_t row) const { return h_[row * nc_ + column]; }
    [[nodiscard]] const std::vector<WaterVertex>& mesh() const { return mesh_; }
    [[nodiscard]] const std::vector<std::uint16_t>& strip() const { return strip_; }

private:
    void build_strip();

    std::uint32_t nc_ = 0, nr_ = 0;
    float ws_ = 40, hs_ = 30;
    std::vector<float> h_, v_;
    std::vector<WaterVertex> mesh_;
    std::vector<std::uint16_t> strip_;
};

}  // namespace layers
