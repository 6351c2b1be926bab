// Compiled effects (fx_2_0) ported from Wine's D3DX 9 conformance tests
// (dlls/d3dx9_36/tests/effect.c, LGPL-2.1-or-later; test data only), with the HLSL each was
// compiled from in the .cpp beside it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace conformance {

std::span<const std::uint32_t> parameter_value_float();
std::span<const std::uint32_t> parameter_value_int();
std::span<const std::uint32_t> parameter_value_object();
std::span<const std::uint32_t> parameter_value_special();
std::span<const std::uint32_t> states();
std::span<const std::uint32_t> variable_names();

// The state case as compiled, with what this device cannot do turned into what it can: the
// three light states become DitherEnable (which changes no pixel here), and WorldTransform[1]
// becomes the one world matrix, WorldTransform[0].
std::vector<std::uint32_t> states_for_this_device();

}  // namespace conformance
