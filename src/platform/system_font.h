// platform/system_font.h: the system's sans-serif font, as fontconfig chooses it.
//
// Depends on fontconfig. Threading: any thread (each call loads its own configuration).
#pragma once

#include <string>

namespace platform {

// The file of the font fontconfig matches to "sans-serif"; empty when it finds none.
[[nodiscard]] std::string sans_serif_font_file();

}  // namespace platform
