// gfx/program_cache.h: linked GL programs, found by fixed-function key.
//
// Internal to the device. A program is built the first time its key is drawn with and kept
// for the device's life; a key whose program fails to compile is kept as failed, so the
// failure is reported once and its draws are skipped. Each program remembers which versions
// of the uniform groups it holds, so only changed values are uploaded.
// ProgramVariants does the same for a user fragment program paired with generated vertex
// stages.
//
// Depends on gfx/fixed_function.h, libepoxy. Threading: the device's thread, context current.
#pragma once

#include "gfx/fixed_function.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gfx::detail {

struct GlProgram {
    unsigned name = 0;
    bool failed = false;
    // Uniform locations (-1: not used by this program).
    int world_view_proj = -1;
    int world_view = -1;
    int normal_matrix = -1;
    int viewport = -1;
    int raster = -1;
    int texture_matrix = -1;
    int light_dir = -1;
    int light_diffuse = -1;
    int light_specular = -1;
    int light_ambient = -1;
    int mat_diffuse = -1;
    int mat_ambient = -1;
    int mat_specular = -1;
    int mat_emissive = -1;
    int mat_power = -1;
    int global_ambient = -1;
    int tfactor = -1;
    int bump = -1;
    int alpha_ref = -1;
    UniformVersions seen{0, 0, 0, 0, 0};
    std::uint64_t last_draw = 0;  // the device's draw count when it was last drawn with

    GlProgram() = default;
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    // Compiles and links; on failure `failed` is set and the log written to `log`.
    void build(const std::string& vertex, const std::string& fragment, std::string* log);
    void release() noexcept;
    // Whether the program may go: built, and not drawn with since draw `draw` (a failed one
    // stays, so that its failure is still reported once).
    [[nodiscard]] bool unused_since(std::uint64_t draw) const { return !failed && last_draw < draw; }
};

class ProgramCache {
public:
    // The program for a key, built on first use (`built` counts new builds).
    GlProgram& get(const FixedFunctionKey& key, std::uint64_t& built);
    [[nodiscard]] std::size_t size() const { return programs_.size(); }
    void release() noexcept;
    // Lets go of the programs unused since draw `draw` (GlProgram::unused_since); they are
    // built again when next asked for.
    std::size_t release_unused_since(std::uint64_t draw) noexcept;

private:
    std::unordered_map<FixedFunctionKey, GlProgram, KeyHash> programs_;
};

// The linked forms of one ShaderProgram.
class ProgramVariants {
public:
    struct Variant {
        FixedFunctionKey vertex_key;
        GlProgram program;
        std::vector<int> user_locations;  // by ShaderProgram uniform index
        std::uint64_t user_version = 0;
    };
    // For a program without a vertex stage the key picks the generated vertex stage; a
    // program with one has a single variant.
    Variant& get(const FixedFunctionKey& vertex_key, bool has_vertex_stage);
    std::vector<Variant> variants;
    void release() noexcept;
    std::size_t release_unused_since(std::uint64_t draw) noexcept;  // as ProgramCache's
};

}  // namespace gfx::detail
