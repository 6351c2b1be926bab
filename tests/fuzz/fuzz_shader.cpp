// Fuzz target: Direct3D 9 shader bytecode through the token reader and the GLSL translator.
// The bytes are read as little-endian 32-bit tokens; a trailing partial token is dropped.
#include "gfx/shader_bytecode.h"
#include "gfx/shader_glsl.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint32_t> tokens(size / 4);
    if (!tokens.empty()) std::memcpy(tokens.data(), data, tokens.size() * 4);
    gfx::shader::Bytecode code;
    std::string diagnostic;
    if (!gfx::shader::read_bytecode(tokens, code, diagnostic)) return 0;
    gfx::detail::ShaderTranslation translation;
    (void)gfx::detail::translate_to_glsl(code, translation, diagnostic);
    return 0;
}
