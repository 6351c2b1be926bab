// platform/result.h: 32-bit COM-style result codes, the currency of the shell and the device.
//
// Negative values are failures. The codes keep the numeric values that Direct3D 9 and COM give
// them, so logs and error tables read the same as on the platform the engine's conventions come
// from. The shell's own codes and their messages live with the shell's error table.
//
// Result is a type of its own, marked [[nodiscard]]: a call whose code is dropped without a
// look draws a compiler warning. A caller that really has nothing to do with a failure says so
// with `(void)`, which a reader can see.
//
// Depends on nothing but the standard library. Plain values; any thread.
#pragma once

#include <cstdint>

namespace platform {

class [[nodiscard]] Result {
public:
    constexpr Result() = default;  // ok
    constexpr explicit Result(std::int32_t value) : value_(value) {}

    [[nodiscard]] constexpr std::int32_t value() const { return value_; }
    // The code as its documented unsigned hexadecimal spelling reads (0x8876086C).
    [[nodiscard]] constexpr std::uint32_t bits() const { return static_cast<std::uint32_t>(value_); }
    [[nodiscard]] constexpr bool succeeded() const { return value_ >= 0; }
    [[nodiscard]] constexpr bool failed() const { return value_ < 0; }

    friend constexpr bool operator==(Result, Result) = default;

private:
    std::int32_t value_ = 0;
};

[[nodiscard]] constexpr bool succeeded(Result r) { return r.succeeded(); }
[[nodiscard]] constexpr bool failed(Result r) { return r.failed(); }

// Builds a code from its documented unsigned hexadecimal spelling.
[[nodiscard]] constexpr Result code(std::uint32_t bits) { return Result(static_cast<std::int32_t>(bits)); }

namespace results {
inline constexpr Result ok{};                                       // S_OK
inline constexpr Result fail = code(0x80004005u);                   // E_FAIL
inline constexpr Result out_of_memory = code(0x8007000Eu);          // E_OUTOFMEMORY
inline constexpr Result invalid_arg = code(0x80070057u);            // E_INVALIDARG
inline constexpr Result not_implemented = code(0x80004001u);        // E_NOTIMPL
inline constexpr Result device_lost = code(0x88760868u);            // D3DERR_DEVICELOST
inline constexpr Result device_not_reset = code(0x88760869u);       // D3DERR_DEVICENOTRESET
inline constexpr Result not_available = code(0x8876086Au);          // D3DERR_NOTAVAILABLE
inline constexpr Result out_of_video_memory = code(0x8876017Cu);    // D3DERR_OUTOFVIDEOMEMORY
inline constexpr Result invalid_call = code(0x8876086Cu);           // D3DERR_INVALIDCALL
inline constexpr Result driver_internal_error = code(0x88760827u);  // D3DERR_DRIVERINTERNALERROR
}  // namespace results

}  // namespace platform
