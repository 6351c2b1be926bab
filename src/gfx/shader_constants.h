// gfx/shader_constants.h: the float, integer and boolean constants of one shader stage.
//
// Internal to the device. The setters copy values in and count a version; each linked program
// uploads the part its shader reads when the version moved since it last drew.
//
// Depends on the standard library. Threading: the device's thread.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace gfx::detail {

struct ShaderConstants {
    static constexpr std::uint32_t float_count = 256;  // vec4s (pixel shaders use 224)
    static constexpr std::uint32_t int_count = 16;     // int4s
    static constexpr std::uint32_t bool_count = 16;

    std::array<float, float_count * 4> floats{};
    std::array<std::int32_t, int_count * 4> ints{};
    std::array<std::int32_t, bool_count> bools{};
    std::uint64_t version = 1;

    // Each copies `count` registers from `start`; a range past the file is ignored, as
    // Direct3D 9 refuses it.
    void set_floats(std::uint32_t start, const float* data, std::uint32_t count, std::uint32_t limit)
    {
        if (data == nullptr || start > limit || count > limit - start) return;
        std::memcpy(&floats[start * 4], data, static_cast<std::size_t>(count) * 4 * sizeof(float));
        ++version;
    }
    void set_ints(std::uint32_t start, const std::int32_t* data, std::uint32_t count)
    {
        if (data == nullptr || start > int_count || count > int_count - start) return;
        std::memcpy(&ints[start * 4], data, static_cast<std::size_t>(count) * 4 * sizeof(std::int32_t));
        ++version;
    }
    void set_bools(std::uint32_t start, const std::int32_t* data, std::uint32_t count)
    {
        if (data == nullptr || start > bool_count || count > bool_count - start) return;
        for (std::uint32_t i = 0; i < count; ++i) bools[start + i] = data[i] != 0 ? 1 : 0;
        ++version;
    }
};

}  // namespace gfx::detail
