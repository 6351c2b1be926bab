// platform/guid.h: 16-byte GUIDs, their registry text form and fresh random GUIDs.
//
// Stands in for the COM helpers that turn a GUID into "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
// and back, and for CoCreateGuid. Text is UTF-16 because documents store it that way.
// Parsing never fails loudly: any malformed text yields the null GUID, which is what a caller
// that does not check the conversion's result ends up with.
// Depends on the standard library only. Pure functions; new_guid() is safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The COM layout: data1..data3 are numbers (written as hex digits, most significant first),
// data4 is eight bytes written in order.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    [[nodiscard]] bool is_null() const { return *this == Guid{}; }
    friend bool operator==(const Guid&, const Guid&) = default;
    friend auto operator<=>(const Guid&, const Guid&) = default;
};

// Braced registry form, 38 characters, upper-case hex digits.
[[nodiscard]] std::u16string guid_to_text(const Guid& guid);

// Reads the braced form (hex digits in either case). Anything else, including a wrong length,
// a missing brace or hyphen, or a non-hex digit, gives the null GUID.
[[nodiscard]] Guid guid_from_text(std::u16string_view text);

// A random (version 4) GUID from the system's random source.
[[nodiscard]] Guid new_guid();

}  // namespace platform
