/*
 * Turns pairs of GLSL sources into linked GL programs and keeps them for reuse, either in a hash
 * map searched by key or in a short list searched in order. Both stores hold GlProgram objects,
 * each the sole owner of one GL name, so erasing an entry also deletes its program. The map builds
 * a missing program during lookup, while the list hands back an empty entry that is still to be
 * built. Eviction in both rests on the draw number stored in each program.
 */
#include "gfx/program_cache.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <utility>

namespace gfx::detail {

namespace {

// Returns 0 on failure, with the shader object already deleted, so the caller cleans up only
// non-zero results. A null `log` drops the message.
GLuint compile(GLenum type, const std::string& source, std::string* log)
{
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (log != nullptr) {
            GLint length = 0;
            glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
            // GL may report a log length of 0; the string then still has one character, while GL
            // is told it may write none.
            std::string text_log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
            glGetShaderInfoLog(shader, length, nullptr, text_log.data());
            *log += text_log;
        }
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// The default member values apply first, so `name` is 0 and the assignment's release() has nothing
// to delete.
GlProgram::GlProgram(GlProgram&& other) noexcept { *this = std::move(other); }

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept
{
    if (this != &other) {
        // Must come before `name` is overwritten, or the program held until now would leak.
        release();
        // Plain copy of the locations and versions, then take the name.
        const unsigned taken = std::exchange(other.name, 0u);
        failed = other.failed;
        world_view_proj = other.world_view_proj;
        world_view = other.world_view;
        normal_matrix = other.normal_matrix;
        viewport = other.viewport;
        raster = other.raster;
        texture_matrix = other.texture_matrix;
        light_dir = other.light_dir;
        light_diffuse = other.light_diffuse;
        light_specular = other.light_specular;
        light_ambient = other.light_ambient;
        mat_diffuse = other.mat_diffuse;
        mat_ambient = other.mat_ambient;
        mat_specular = other.mat_specular;
        mat_emissive = other.mat_emissive;
        mat_power = other.mat_power;
        global_ambient = other.global_ambient;
        tfactor = other.tfactor;
        bump = other.bump;
        alpha_ref = other.alpha_ref;
        // Uniform values live in the GL program object, so the record of what was uploaded travels
        // with the name.
        seen = other.seen;
        last_draw = other.last_draw;
        name = taken;
    }
    return *this;
}

GlProgram::~GlProgram() { release(); }

void GlProgram::release() noexcept
{
    if (name != 0) glDeleteProgram(name);
    // Zeroing the name makes a second call harmless, as when a cache releases its entries and
    // their destructors then run.
    name = 0;
}

void GlProgram::build(const std::string& vertex, const std::string& fragment, std::string* log)
{
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, log);
    // Skipped when the vertex stage failed, so the log describes one stage only.
    const GLuint fs = vs != 0 ? compile(GL_FRAGMENT_SHADER, fragment, log) : 0;
    if (vs == 0 || fs == 0) {
        if (vs != 0) glDeleteShader(vs);
        failed = true;
        return;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Takes effect only at the next link, so it has to precede glLinkProgram.
    glBindFragDataLocation(program, 0, "vl_frag_color");
    glLinkProgram(program);
    // The linked program keeps its own executable; detaching first lets the deletes free the
    // shaders at once.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (log != nullptr) {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string text_log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
            glGetProgramInfoLog(program, length, nullptr, text_log.data());
            *log += text_log;
        }
        glDeleteProgram(program);
        failed = true;
        return;
    }
    name = program;
    world_view_proj = glGetUniformLocation(program, "vl_world_view_proj");
    world_view = glGetUniformLocation(program, "vl_world_view");
    normal_matrix = glGetUniformLocation(program, "vl_normal_matrix");
    viewport = glGetUniformLocation(program, "vl_viewport");
    raster = glGetUniformLocation(program, "vl_raster");
    texture_matrix = glGetUniformLocation(program, "vl_texture_matrix");
    light_dir = glGetUniformLocation(program, "vl_light_dir");
    light_diffuse = glGetUniformLocation(program, "vl_light_diffuse");
    light_specular = glGetUniformLocation(program, "vl_light_specular");
    light_ambient = glGetUniformLocation(program, "vl_light_ambient");
    mat_diffuse = glGetUniformLocation(program, "vl_mat_diffuse");
    mat_ambient = glGetUniformLocation(program, "vl_mat_ambient");
    mat_specular = glGetUniformLocation(program, "vl_mat_specular");
    mat_emissive = glGetUniformLocation(program, "vl_mat_emissive");
    mat_power = glGetUniformLocation(program, "vl_mat_power");
    global_ambient = glGetUniformLocation(program, "vl_global_ambient");
    tfactor = glGetUniformLocation(program, "vl_tfactor");
    bump = glGetUniformLocation(program, "vl_bump");
    alpha_ref = glGetUniformLocation(program, "vl_alpha_ref");
    // Samplers of the fixed-function stages sit on the texture units of their stages. Setting
    // them needs the program bound; the one bound before is put back, because the device
    // skips glUseProgram for the program it believes is current.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    for (int i = 0; i < 8; ++i) {
        const std::string sampler = "vl_sampler" + std::to_string(i);
        const GLint location = glGetUniformLocation(program, sampler.c_str());
        if (location >= 0) glUniform1i(location, i);
    }
    glUseProgram(static_cast<GLuint>(previous));
}

// The reference survives later insertions, since unordered_map never moves its elements, but not
// the eviction of its entry.
GlProgram& ProgramCache::get(const FixedFunctionKey& key, std::uint64_t& built)
{
    auto found = programs_.find(key);
    if (found != programs_.end()) return found->second;
    GlProgram program;
    std::string log;
    program.build(generate_vertex_shader(key), generate_fragment_shader(key), &log);
    if (program.failed) {
        // Reported once: the failed entry stays in the cache and its draws are skipped.
        std::fprintf(stderr, "vistaloom: fixed-function program failed to build: %s\n", log.c_str());
    }
    // Failed builds count too.
    ++built;
    return programs_.emplace(key, std::move(program)).first->second;
}

std::size_t ProgramCache::release_unused_since(std::uint64_t draw) noexcept
{
    // With `draw` 41, a program last drawn at 40 goes and one drawn at 41 stays. One never stamped
    // holds 0 and goes for any `draw` above 0.
    return std::erase_if(programs_, [&](const auto& entry) { return entry.second.unused_since(draw); });
}

void ProgramCache::release() noexcept
{
    for (auto& entry : programs_) entry.second.release();
    programs_.clear();
}

// With a vertex stage the first variant matches whatever its key. Adding a variant can move the
// others, so references from earlier calls may dangle.
ProgramVariants::Variant& ProgramVariants::get(const FixedFunctionKey& vertex_key, bool has_vertex_stage)
{
    for (Variant& v : variants) {
        if (has_vertex_stage || v.vertex_key == vertex_key) return v;
    }
    variants.emplace_back();
    variants.back().vertex_key = vertex_key;
    return variants.back();
}

std::size_t ProgramVariants::release_unused_since(std::uint64_t draw) noexcept
{
    // Survivors are moved down over erased slots, and the move assignment releases the program it
    // overwrites. References to variants do not outlast this.
    return std::erase_if(variants, [&](const Variant& v) { return v.program.unused_since(draw); });
}

void ProgramVariants::release() noexcept
{
    for (Variant& v : variants) v.program.release();
    variants.clear();
}

}  // namespace gfx::detail
