// shell/saver_errors.h: the shell's own result codes and the text a user sees for each code.
//
// The texts are the program's own strings and are shown exactly as they stand (the doubled
// blanks included). Codes that are not in the table show the unspecified-problem text.
//
// Threading: pure data.
#pragma once

#include "platform/result.h"

#include <string_view>

namespace shell {

inline constexpr platform::Result ERR_NO_DIRECT3D = platform::code(0x82000001u);
inline constexpr platform::Result ERR_NO_COMPATIBLE_DEVICES = platform::code(0x82000003u);
inline constexpr platform::Result ERR_NO_DEVICE_KIND = platform::code(0x82000005u);
inline constexpr platform::Result ERR_NEEDS_HW_FEATURE = platform::code(0x82000006u);
inline constexpr platform::Result ERR_INIT_FAILED = platform::code(0x82000007u);
inline constexpr platform::Result ERR_NEEDS_HW_FEATURE_DESKTOP = platform::code(0x82000009u);
inline constexpr platform::Result ERR_MEDIA = platform::code(0x8200000Bu);
inline constexpr platform::Result ERR_RESET = platform::code(0x8200000Cu);
inline constexpr platform::Result ERR_OBJECTS = platform::code(0x8200000Du);
inline constexpr platform::Result ERR_CREATE_DEVICE = platform::code(0x8200000Eu);
inline constexpr platform::Result ERR_NO_PREVIEW = platform::code(0x8200000Fu);

struct ErrorText {
    std::string_view text;
    bool known = false;  // false: the code is not in the table and `text` is the generic one
};

[[nodiscard]] ErrorText error_text(platform::Result code);

}  // namespace shell
