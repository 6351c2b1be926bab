// Compiled effects (fx_2_0) ported from Wine's D3DX 9 conformance tests
// (dlls/d3dx9_36/tests/effect.c, LGPL-2.1-or-later; test data only), with the HLSL each was
// compiled from in the .cpp beside it.
#pragma once

#include <cstdint>
#include <span>

namespace conformance {

std::span<const std::uint32_t> parameter_value_float();
std::span<const std::uint32_t> parameter_value_int();
std::span<const std::uint32_t> parameter_value_object();
std::span<const std::uint32_t> parameter_value_special();
std::span<const std::uint32_t> states();
std::span<const std::uint32_t> variable_names();

}  // namespace conformance
