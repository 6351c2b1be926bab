/*
 * Simulates ripples on a height grid and turns them into a mesh whose texture coordinates are bent
 * as if seen through water. grid_for() picks the dimensions, size() allocates for them and sets
 * the water to rest, and drops change velocities only, so they show once step() has moved the
 * heights. step() ends in fill_mesh(), which combines the heights with the shared refraction
 * table. Before size(), and again after clear(), the grid is 0 x 0 and drop(), step() and
 * fill_mesh() return at once.
 */
#include "layers/water_surface.h"

#include <algorithm>
#include <cmath>

#include "core/crt_random.h"

namespace layers {

const RefractionTable& refraction_table()
{
    static const RefractionTable table = [] {
        RefractionTable t;
        for (std::uint32_t i = 0; i < 256; ++i) {
            // Dividing by 256 keeps the cosine at or below 255/256, so the sine b never reaches 0
            // and both quotients below stay finite.
            const double q = static_cast<double>(i) / 256.0;
            const double b = std::sin(std::acos(q));
            // Snell's law: c is the sine of the refracted angle and d its cosine. At i = 0, c is
            // about 0.750 and d about 0.661.
            const double c = b / 1.333;
            const double d = std::cos(std::asin(c));
            t.a[i] = static_cast<float>(b / c * d - q);
            t.b[i] = static_cast<float>(-c / b);
            // Alpha falls off as a cube: 253 at i = 0, 31 at i = 128, 0 at i = 255.
            const std::uint32_t k = 255 - i;
            t.colour[i] = ((k * k * k) >> 16 & 0xFFu) << 24;
        }
        return t;
    }();
    return table;
}

WaterGrid WaterSurface::grid_for(float aspect, std::uint32_t density, std::uint32_t stretch)
{
    const double kc = 1.0 + 0.01 * density, kr = 1.0 + 0.01 * stretch;
    const double a = std::isfinite(aspect) && aspect > 0 ? aspect : 1.0;
    // Work in doubles, capped well above the limit, so no setting can overflow.
    const double cols = std::min(std::floor(kc * 128.0), 1.0e6);
    const double rows = std::min(std::floor(cols * a * kr), 1.0e6);
    auto even = [](double v) { return static_cast<std::uint32_t>(v) & ~1u; };
    WaterGrid g;
    g.columns = std::max(even(cols), min_side);
    g.rows = std::max(even(rows), min_side);
    // Over the limit the columns give way first: aspect 1 with density 200 asks for 384 x 384 and
    // gets 170 x 384, or 65280 vertices. Rows are cut only above 16384, where fewer than 4 columns
    // would fit.
    if (static_cast<std::uint64_t>(g.columns) * g.rows > max_vertices) {
        g.clamped = true;
        if (g.rows > max_vertices / min_side) g.rows = max_vertices / min_side;
        g.columns = std::max((max_vertices / g.rows) & ~1u, min_side);
    }
    return g;
}

void WaterSurface::size(float aspect, const WaterGrid& grid)
{
    const float a = std::isfinite(aspect) && aspect > 0 ? aspect : 1.0f;
    ws_ = 30.0f / a;
    hs_ = 30.0f;
    nc_ = grid.columns;
    nr_ = grid.rows;
    const std::size_t n = static_cast<std::size_t>(nc_) * nr_;
    h_.assign(n, 0.0f);
    v_.assign(n, 0.0f);
    mesh_.assign(n, WaterVertex{});
    build_strip();
    fill_mesh();
}

// Each pass of the loop lays one ring as four legs: top row rightwards, right side down, bottom
// leftwards, left side up. A leg begins on the vertex where the last one ended, and the repeated
// index gives triangles without area that carry the strip round the corner. A ring emits twice as
// many indices as it has vertices; on a 4 x 4 grid that is 24, then 8, which fills total exactly.
void WaterSurface::build_strip()
{
    const std::size_t total = 2 * static_cast<std::size_t>(nc_) * nr_;
    strip_.clear();
    strip_.reserve(total);
    const auto vertex_count = static_cast<std::int64_t>(nc_) * nr_;
    auto emit = [&](std::int64_t row, std::int64_t column) {
        if (strip_.size() >= total) return;
        const std::int64_t index = row * nc_ + column;
        strip_.push_back(index >= 0 && index < vertex_count ? static_cast<std::uint16_t>(index) : 0);
    };
    // d walks along columns, e and g along rows; n and m are the width and height of the current
    // ring.
    std::int64_t d = 0, e = 0, g = 0;
    std::int64_t n = nc_, m = nr_;
    while (strip_.size() < total && n > 0 && m > 0) {
        for (std::int64_t i = 0; i < n; ++i, ++d) {
            emit(e, d);
            emit(e + 1, d);
        }
        g = e + 1;
        if (m > 1) {
            for (std::int64_t i = 0; i < m - 1; ++i, ++g) {
                emit(g, d - 1);
                emit(g, d - 2);
            }
        }
        d -= 2;
        e = g - 2;
        if (n > 1) {
            for (std::int64_t i = 0; i < n - 1; ++i, --d) {
                emit(g - 1, d);
                emit(e, d);
            }
        }
        if (m > 2) {
            for (std::int64_t i = 0; i < m - 2; ++i, --e) {
                emit(e, d + 1);
                emit(e, d + 2);
            }
        }
        m -= 2;
        n -= 2;
        d += 2;
        e += 1;
    }
    strip_.resize(total, 0);
}

void WaterSurface::clear()
{
    nc_ = 0;
    nr_ = 0;
    // Assigning {} would keep the capacity: fresh vectors give the memory back.
    h_ = std::vector<float>();
    v_ = std::vector<float>();
    mesh_ = std::vector<WaterVertex>();
    strip_ = std::vector<std::uint16_t>();
}

void WaterSurface::drop()
{
    if (nc_ < 3 || nr_ < 3) return;
    // With 128 columns i runs from 1 to 126. Swapping this draw with the next would change where
    // drops land for the same random sequence.
    const auto i = static_cast<std::uint32_t>(core::crt_rand()) % (nc_ - 2) + 1;
    const auto j = static_cast<std::uint32_t>(core::crt_rand()) % (nr_ - 2) + 1;
    drop_at(i, j);
}

void WaterSurface::drop_at(std::uint32_t i, std::uint32_t j)
{
    if (i < 1 || j < 1 || i + 1 >= nc_ || j + 1 >= nr_) return;
    const float s = drop_strength;
    for (int dj = -1; dj <= 1; ++dj) {
        for (int di = -1; di <= 1; ++di) {
            // The nine weights add up to 1 (0.25 + 4 x 0.125 + 4 x 0.0625), so a drop takes
            // drop_strength from the velocities in total.
            const float weight = (di == 0 && dj == 0) ? 0.25f : (di == 0 || dj == 0) ? 0.125f : 0.0625f;
            v_[(j + static_cast<std::uint32_t>(dj)) * nc_ + i + static_cast<std::uint32_t>(di)] -= weight * s;
        }
    }
}

void WaterSurface::step()
{
    if (nc_ < 3 || nr_ < 3) return;
    const std::uint32_t nc = nc_;
    const float count = static_cast<float>(nc_) * static_cast<float>(nr_);
    for (int sub = 0; sub < 4; ++sub) {
        double sum = 0;
        for (std::uint32_t r = 1; r + 1 < nr_; ++r) {
            const float* up = &h_[(r - 1) * nc];
            const float* mid = &h_[r * nc];
            const float* down = &h_[(r + 1) * nc];
            float* vel = &v_[r * nc];
            float row_sum = 0;
            for (std::uint32_t c = 1; c + 1 < nc; ++c) {
                const float diagonal = up[c - 1] + up[c + 1] + down[c - 1] + down[c + 1];
                const float edge = up[c] + down[c] + mid[c - 1] + mid[c + 1];
                // The weights sum to 1 (4/12 + 4/6), so flat water gets no push.
                const float avg = diagonal * (1.0f / 12.0f) + edge * (1.0f / 6.0f);
                vel[c] = vel[c] * damping + (avg - mid[c]) * 0.25f;
                row_sum += vel[c] + mid[c];
            }
            sum += row_sum;
        }
        // The border stays at rest; everything inside moves and gives back the mean level.
        const auto mean = static_cast<float>(sum / count);
        // Heights move in a second pass because the velocities above must all be computed from the
        // same old heights.
        for (std::uint32_t r = 1; r + 1 < nr_; ++r) {
            float* height = &h_[r * nc];
            const float* vel = &v_[r * nc];
            for (std::uint32_t c = 1; c + 1 < nc; ++c) height[c] += vel[c] * wave_speed - mean;
        }
    }
    fill_mesh();
}

void WaterSurface::fill_mesh()
{
    if (nc_ < 2 || nr_ < 2) return;
    const RefractionTable& table = refraction_table();
    const std::uint32_t nc = nc_, nr = nr_;
    const float dx = ws_ / static_cast<float>(nc - 1), dz = hs_ / static_cast<float>(nr - 1);
    const float zoom = 1.0f - 0.05f * refraction_depth;
    const float inv_ws = zoom / ws_, inv_hs = zoom / hs_;
    for (std::uint32_t r = 0; r < nr; ++r) {
        // Neighbours wrap around the grid (the border is at rest, so this only matters there).
        const float* up = &h_[((r + nr - 1) % nr) * nc];
        const float* mid = &h_[r * nc];
        const float* down = &h_[((r + 1) % nr) * nc];
        const float z = -0.5f * hs_ + static_cast<float>(r) * dz;
        WaterVertex* out = &mesh_[static_cast<std::size_t>(r) * nc];
        for (std::uint32_t c = 0; c < nc; ++c) {
            const std::uint32_t cl = c == 0 ? nc - 1 : c - 1, cr = c + 1 == nc ? 0 : c + 1;
            const float h = mid[c];
            // nx0 comes to the three left neighbours minus the three right ones, nz0 to the row
            // above minus the row below. With y fixed at 1 the length is at least 1, so the
            // division is never by 0.
            const float a1 = up[cl] - down[cr];
            const float a2 = up[cr] - down[cl];
            const float nx0 = a1 - a2 + (mid[cl] - mid[cr]);
            const float nz0 = a1 + (up[c] - down[c]) + a2;
            const float nl = 1.0f / std::sqrt(nx0 * nx0 + 1.0f + nz0 * nz0);
            const float nx = nx0 * nl, ny = nl, nz = nz0 * nl;
            const float x = -0.5f * ws_ + static_cast<float>(c) * dx;
            // The view towards the eye straight above the middle of the water.
            float wx = -x, wy = eye_height - h, wz = -z;
            const float wl = 1.0f / std::sqrt(wx * wx + wy * wy + wz * wz);
            wx *= wl, wy *= wl, wz *= wl;
            // Truncation is the floor for the cosines that matter; negative ones clamp to 0.
            const int level = static_cast<int>(255.0f * (wx * nx + wy * ny + wz * nz));
            const auto k = static_cast<std::size_t>(std::clamp(level, 0, 255));
            const float ta = table.a[k], tb = table.b[k];
            const float tx = (ta * nx + wx) * tb, ty = (ta * ny + wy) * tb, tz = (ta * nz + wz) * tb;
            // Where the bent ray meets a sphere of radius 35 below the surface.
            const float py = h - 20.0f;
            // The sphere's centre lies at y = 20, and the ray has unit length, so the quadratic's
            // leading coefficient is 1. Straight down from x = z = h = 0, qb is 40, qc -825 and
            // disc 4900: the hit is 15 units away, and a refraction_depth of 0.2 uses 3 of them.
            const float qb = 2.0f * (tx * x + ty * py + tz * z);
            const float qc = x * x + py * py + z * z - 1225.0f;
            const float disc = qb * qb - 4.0f * qc;
            // A ray from outside the sphere (the far corners of a very wide picture) that
            // misses it: no bend.
            const float d = disc > 0 ? (std::sqrt(disc) - qb) * 0.5f * refraction_depth : 0.0f;
            out[c] = {x, h, z, nx, ny, nz, table.colour[k], (x + tx * d) * inv_ws + 0.5f, (z + tz * d) * inv_hs + 0.5f};
        }
    }
}

}  // namespace layers
