// platform/result.h: 32-bit COM-style result codes, the currency of the shell and the device.
//
// Negative values are failures. The codes keep the numeric values that Direct3D 9 and COM give
// them, so logs and error tables read the same as on the platform the engine's conventions come
// from. The shell's own codes and their messages live with the shell's error table.
#pragma once

#include <cstdint>

namespace platform {

using Result = std::int32_t;

[[nodiscard]] constexpr bool succeeded(Result r) { return r >= 0; }
[[nodiscard]] constexpr bool failed(Result r) { return r < 0; }

// Builds a code from its documented unsigned hexadecimal spelling.
[[nodiscard]] constexpr Result code(std::uint32_t bits) { return static_cast<Result>(bits); }

namespace results {
inline constexpr Result ok = 0;                                 // S_OK
inline constexpr Result fail = code(0x80004005u);               // E_FAIL
inline constexpr Result out_of_memory = code(0x8007000Eu);      // E_OUTOFMEMORY
inline constexpr Result invalid_arg = code(0x80070057u);        // E_INVALIDARG
inline constexpr Result not_implemented = code(0x80004001u);    // E_NOTIMPL
inline constexpr Result device_lost = code(0x88760868u);        // D3DERR_DEVICELOST
inline constexpr Result device_not_reset = code(0x88760869u);   // D3DERR_DEVICENOTRESET
inline constexpr Result not_available = code(0x8876086Au);      // D3DERR_NOTAVAILABLE
inline constexpr Result out_of_video_memory = code(0x8876017Cu);  // D3DERR_OUTOFVIDEOMEMORY
inline constexpr Result invalid_call = code(0x8876086Cu);       // D3DERR_INVALIDCALL
inline constexpr Result driver_internal_error = code(0x88760827u);  // D3DERR_DRIVERINTERNALERROR
}  // namespace results

}  // namespace platform
