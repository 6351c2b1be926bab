/*
 * Turns shader bytecode into a shared translation, built once for each token sequence that passes.
 * get() looks the tokens up by value; on a miss it reads them, translates them to GLSL, checks the
 * shader kind and has the driver compile the text, and stores the result only after all of that
 * succeeds. Callers share ownership, so an entry and its text live on as long as someone holds
 * them.
 */
#include "gfx/shader_cache.h"

#include "gfx/shader_bytecode.h"

#include <epoxy/gl.h>

namespace gfx::detail {

namespace {

// Compiles the stage on its own, so a translation the driver refuses is refused at creation.
bool compiles(const ShaderTranslation& t, std::string& diagnostic)
{
    const GLuint shader = glCreateShader(t.pixel ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
    const char* text = t.glsl.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        diagnostic = "GLSL of the shader did not compile: " + log;
    }
    glDeleteShader(shader);
    return ok == GL_TRUE;
}

}  // namespace

// Xor before multiply makes the order of tokens count. A collision costs only time, since the map
// still compares whole token vectors.
std::size_t ShaderCache::TokensHash::operator()(const std::vector<std::uint32_t>& tokens) const
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t t : tokens) {
        h ^= t;
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

std::shared_ptr<const ShaderTranslation> ShaderCache::get(std::span<const std::uint32_t> tokens, bool pixel, std::string& diagnostic,
                                                          std::uint64_t& translated)
{
    diagnostic.clear();
    // Applied to cached entries too: the key leaves the kind out, so known vertex shader tokens
    // requested as a pixel shader must be turned down here.
    const auto kind_matches = [&](const ShaderTranslation& t) {
        if (t.pixel == pixel) return true;
        diagnostic = pixel ? "not a pixel shader" : "not a vertex shader";
        return false;
    };
    std::vector<std::uint32_t> key(tokens.begin(), tokens.end());
    auto found = entries_.find(key);
    if (found != entries_.end()) return kind_matches(*found->second) ? found->second : nullptr;
    shader::Bytecode code;
    if (!shader::read_bytecode(tokens, code, diagnostic)) return nullptr;
    auto translation = std::make_shared<ShaderTranslation>();
    if (!translate_to_glsl(code, *translation, diagnostic) || !kind_matches(*translation) || !compiles(*translation, diagnostic)) {
        return nullptr;
    }
    translation->tokens = key;
    ++translated;
    std::shared_ptr<const ShaderTranslation> shared = std::move(translation);
    entries_.emplace(std::move(key), shared);
    return shared;
}

}  // namespace gfx::detail
