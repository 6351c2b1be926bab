// core/diagnostics.h: where the services that read files from strangers say why one failed.
//
// Failures of untrusted files (pictures, meshes, effects, saver files) are quiet by default, as
// the scene code expects (an empty result, nothing drawn). Setting the environment variable
// VISTALOOM_VERBOSE to anything but "" or "0" prints one line per failure on stderr:
// "vistaloom: <what>: <reason>". The variable is read at each report (reports are rare), so
// there is no state to set up.
//
// Depends on the standard library only. Threading: any thread; lines may interleave.
#pragma once

#include <string_view>

namespace core {

[[nodiscard]] bool media_verbose();
void report_media_problem(std::string_view what, std::string_view reason);

}  // namespace core
