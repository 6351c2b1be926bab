/*
 * Turns a pair of shader stages into a linked GL program and remembers it by key. A lookup that
 * misses takes each stage's GLSL from its translation or generates it from the fixed-function key,
 * links the two, then stores the result with its uniform locations. References handed out survive
 * later insertions, but not the erasing of their entry by either release method.
 */
#include "gfx/shader_link_cache.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <functional>

namespace gfx::detail {

std::size_t LinkKeyHash::operator()(const LinkKey& key) const
{
    std::size_t h = KeyHash{}(key.fixed);
    // The shifts make the order matter, so swapping the two pointers gives a different hash.
    h ^= std::hash<const void*>{}(key.vertex) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= std::hash<const void*>{}(key.pixel) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h ^ key.alpha_func;
}

ShaderLink& ShaderLinkCache::get(const LinkKey& key, std::uint64_t& built)
{
    auto found = links_.find(key);
    if (found != links_.end()) return found->second;
    ShaderLink link;
    const std::string vertex = key.vertex != nullptr ? key.vertex->glsl : generate_vertex_shader(key.fixed);
    // The alpha test is part of the source text, so each comparison needs its own program.
    const std::string fragment =
        key.pixel != nullptr ? key.pixel->glsl + alpha_test_glsl(key.alpha_func) : generate_fragment_shader(key.fixed);
    std::string log;
    link.program.build(vertex, fragment, &log);
    if (link.program.failed) {
        std::fprintf(stderr, "vistaloom: shader program failed to link: %s\n", log.c_str());
    } else {
        const GLuint p = link.program.name;
        // GL answers -1 for a name the linker dropped; a failed link keeps the -1 defaults.
        link.vs_floats = glGetUniformLocation(p, "vl_vs_c");
        link.vs_ints = glGetUniformLocation(p, "vl_vs_i");
        link.vs_bools = glGetUniformLocation(p, "vl_vs_b");
        link.ps_floats = glGetUniformLocation(p, "vl_ps_c");
        link.ps_ints = glGetUniformLocation(p, "vl_ps_i");
        link.ps_bools = glGetUniformLocation(p, "vl_ps_b");
        link.frag_pos = glGetUniformLocation(p, "vl_frag_pos");
        link.bump_luminance = glGetUniformLocation(p, "vl_bump_luminance");
    }
    // Failed links count too.
    ++built;
    return links_.emplace(key, std::move(link)).first->second;
}

std::size_t ShaderLinkCache::release_unused_since(std::uint64_t draw) noexcept
{
    return std::erase_if(links_, [&](const auto& entry) { return entry.second.program.unused_since(draw); });
}

void ShaderLinkCache::release() noexcept
{
    for (auto& entry : links_) entry.second.program.release();
    links_.clear();
}

}  // namespace gfx::detail
