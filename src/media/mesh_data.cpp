// Vertex-cache order: Tom Forsyth's "linear-speed vertex cache optimisation" (2006), a greedy
// pass that always emits the best-scoring triangle among those touching the simulated cache.
#include "media/mesh_data.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace media {

void compute_normals(MeshData& mesh)
{
    std::vector<std::array<float, 3>> sum(mesh.vertices.size(), {0, 0, 0});
    for (std::size_t f = 0; f + 2 < mesh.indices.size(); f += 3) {
        const std::uint16_t i0 = mesh.indices[f], i1 = mesh.indices[f + 1], i2 = mesh.indices[f + 2];
        if (i0 >= mesh.vertices.size() || i1 >= mesh.vertices.size() || i2 >= mesh.vertices.size()) continue;
        const MeshVertex& a = mesh.vertices[i0];
        const MeshVertex& b = mesh.vertices[i1];
        const MeshVertex& c = mesh.vertices[i2];
        const float e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const float e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(length > 0)) continue;  // degenerate faces add nothing
        for (float& component : n) component /= length;
        for (const std::uint16_t i : {i0, i1, i2})
            for (int k = 0; k < 3; ++k) sum[i][k] += n[k];
    }
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const auto& s = sum[i];
        const float length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        MeshVertex& v = mesh.vertices[i];
        if (length > 0) {
            v.nx = s[0] / length;
            v.ny = s[1] / length;
            v.nz = s[2] / length;
        } else {
            v.nx = v.ny = v.nz = 0;
        }
    }
}

namespace {

constexpr int cache_size = 32;

float vertex_score(int cache_position, std::uint32_t remaining)
{
    if (remaining == 0) return -1.0f;
    float score = 0;
    if (cache_position >= 0) {
        if (cache_position < 3) {
            score = 0.75f;  // the last triangle's vertices: no reward for using them again at once
        } else {
            const float t = 1.0f - static_cast<float>(cache_position - 3) / (cache_size - 3);
            score = std::pow(t, 1.5f);
        }
    }
    // Favour vertices with few triangles left, so that they leave the working set early.
    return score + 2.0f * std::pow(static_cast<float>(remaining), -0.5f);
}

}  // namespace

void optimize_for_vertex_cache(MeshData& mesh)
{
    const std::size_t vertex_count = mesh.vertices.size();
    const std::size_t face_count = mesh.indices.size() / 3;
    if (face_count == 0) {
        mesh.vertices.clear();
        mesh.indices.clear();
        return;
    }
    if (std::any_of(mesh.indices.begin(), mesh.indices.end(), [&](std::uint16_t i) { return i >= vertex_count; }))
        return;  // not a mesh this can reorder; the loader never hands one over
    // Per vertex: the faces using it (a slice of one array), how many are left, cache slot, score.
    std::vector<std::uint32_t> first(vertex_count + 1, 0);
    for (std::size_t i = 0; i < face_count * 3; ++i) ++first[mesh.indices[i] + 1];
    for (std::size_t v = 0; v < vertex_count; ++v) first[v + 1] += first[v];
    std::vector<std::uint32_t> faces_of(face_count * 3);
    std::vector<std::uint32_t> remaining(vertex_count, 0);
    for (std::size_t f = 0; f < face_count; ++f)
        for (int k = 0; k < 3; ++k) {
            const std::uint16_t v = mesh.indices[f * 3 + k];
            faces_of[first[v] + remaining[v]++] = static_cast<std::uint32_t>(f);
        }
    std::vector<int> cache_position(vertex_count, -1);
    std::vector<float> score(vertex_count);
    for (std::size_t v = 0; v < vertex_count; ++v) score[v] = vertex_score(-1, remaining[v]);
    std::vector<float> face_score(face_count);
    std::vector<bool> emitted(face_count, false);
    for (std::size_t f = 0; f < face_count; ++f)
        face_score[f] = score[mesh.indices[f * 3]] + score[mesh.indices[f * 3 + 1]] + score[mesh.indices[f * 3 + 2]];

    std::vector<std::uint16_t> order;
    order.reserve(face_count * 3);
    std::vector<std::uint16_t> cache;  // most recent first; may hold up to cache_size + 3 entries
    cache.reserve(cache_size + 3);
    std::size_t scan_from = 0;  // faces before this one are all emitted
    std::int64_t best = -1;
    while (order.size() < face_count * 3) {
        if (best < 0) {  // nothing in the cache helps: take the best of the rest
            float best_score = -1e30f;
            while (scan_from < face_count && emitted[scan_from]) ++scan_from;
            for (std::size_t f = scan_from; f < face_count; ++f) {
                if (!emitted[f] && face_score[f] > best_score) {
                    best_score = face_score[f];
                    best = static_cast<std::int64_t>(f);
                }
            }
        }
        const auto f = static_cast<std::size_t>(best);
        emitted[f] = true;
        for (int k = 0; k < 3; ++k) {
            const std::uint16_t v = mesh.indices[f * 3 + k];
            order.push_back(v);
            // Take the face off the vertex's list of faces left.
            std::uint32_t* list = &faces_of[first[v]];
            std::uint32_t* end = list + remaining[v];
            std::uint32_t* hit = std::find(list, end, static_cast<std::uint32_t>(f));
            if (hit != end) {
                *hit = *(end - 1);
                --remaining[v];
            }
            // Move it to the front of the cache.
            auto at = std::find(cache.begin(), cache.end(), v);
            if (at == cache.end()) {
                cache.push_back(v);
                at = cache.end() - 1;
            }
            std::rotate(cache.begin(), at, at + 1);
        }
        // Re-score the vertices in the cache (and those falling out of it), then their faces.
        for (std::size_t i = 0; i < cache.size(); ++i) {
            const std::uint16_t v = cache[i];
            cache_position[v] = i < static_cast<std::size_t>(cache_size) ? static_cast<int>(i) : -1;
            score[v] = vertex_score(cache_position[v], remaining[v]);
        }
        if (cache.size() > static_cast<std::size_t>(cache_size)) cache.resize(cache_size);
        best = -1;
        float best_score = -1e30f;
        for (const std::uint16_t v : cache) {
            for (std::uint32_t j = 0; j < remaining[v]; ++j) {
                const std::uint32_t g = faces_of[first[v] + j];
                face_score[g] = score[mesh.indices[g * 3]] + score[mesh.indices[g * 3 + 1]] + score[mesh.indices[g * 3 + 2]];
                if (face_score[g] > best_score) {
                    best_score = face_score[g];
                    best = g;
                }
            }
        }
    }
    // Renumber the vertices in order of first use; unused ones are dropped.
    std::vector<std::int32_t> new_index(vertex_count, -1);
    std::vector<MeshVertex> vertices;
    vertices.reserve(vertex_count);
    for (std::uint16_t& i : order) {
        if (new_index[i] < 0) {
            new_index[i] = static_cast<std::int32_t>(vertices.size());
            vertices.push_back(mesh.vertices[i]);
        }
        i = static_cast<std::uint16_t>(new_index[i]);
    }
    mesh.vertices = std::move(vertices);
    mesh.indices = std::move(order);
}

BoundingSphere compute_bounding_sphere(const MeshData& mesh)
{
    BoundingSphere sphere;
    if (mesh.vertices.empty()) return sphere;
    double cx = 0, cy = 0, cz = 0;
    for (const MeshVertex& v : mesh.vertices) {
        cx += v.x;
        cy += v.y;
        cz += v.z;
    }
    const auto n = static_cast<double>(mesh.vertices.size());
    sphere.x = static_cast<float>(cx / n);
    sphere.y = static_cast<float>(cy / n);
    sphere.z = static_cast<float>(cz / n);
    float radius_squared = 0;
    for (const MeshVertex& v : mesh.vertices) {
        const float dx = v.x - sphere.x, dy = v.y - sphere.y, dz = v.z - sphere.z;
        radius_squared = std::max(radius_squared, dx * dx + dy * dy + dz * dz);
    }
    sphere.radius = std::sqrt(radius_squared);
    return sphere;
}

}  // namespace media
