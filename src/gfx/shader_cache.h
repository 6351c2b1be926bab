// gfx/shader_cache.h: translations of shader bytecode, found by their tokens.
//
// Internal to the device. The first shader made from some tokens reads and translates them
// and compiles the GLSL once to learn whether the driver takes it; every later shader of the
// same tokens shares that translation (and so the programs linked with it). Tokens that fail
// are not kept.
//
// Depends on gfx/shader_glsl.h, libepoxy. Threading: the device's thread, context current.
#pragma once

#include "gfx/shader_glsl.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace gfx::detail {

class ShaderCache {
public:
    // The translation of `tokens` as a shader of the given kind, or null with a diagnostic.
    // `translated` counts translations made (not found in the cache).
    std::shared_ptr<const ShaderTranslation> get(std::span<const std::uint32_t> tokens, bool pixel, std::string& diagnostic,
                                                 std::uint64_t& translated);
    [[nodiscard]] std::size_t size() const { return entries_.size(); }

private:
    struct TokensHash {
        std::size_t operator()(const std::vector<std::uint32_t>& tokens) const;
    };
    std::unordered_map<std::vector<std::uint32_t>, std::shared_ptr<const ShaderTranslation>, TokensHash> entries_;
};

}  // namespace gfx::detail
