// gfx/media_diagnostics.h: where the picture, mesh and effect services say why a file failed.
//
// Failures of untrusted files are quiet by default, as the scene code expects (an empty
// result, nothing drawn). Setting the environment variable VISTALOOM_VERBOSE to anything but
// "" or "0" prints one line per failure on stderr: "vistaloom: <what>: <reason>". The variable
// is read at each report (reports are rare), so there is no state to set up.
//
// Depends on platform/result.h. Threading: any thread; lines may interleave.
#pragma once

#include "platform/result.h"

#include <string_view>

namespace gfx {

// What the picture, mesh and effect services return for bytes they cannot read.
inline constexpr platform::Result invalid_data = platform::code(0x88760B59u);  // D3DXERR_INVALIDDATA

[[nodiscard]] bool media_verbose();
void report_media_problem(std::string_view what, std::string_view reason);

}  // namespace gfx
