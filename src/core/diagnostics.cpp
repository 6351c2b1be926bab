/*
 * Writes one-line failure reports to stderr, gated by an environment variable.
 */
#include "core/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace core {

bool media_verbose()
{
    const char* value = std::getenv("VISTALOOM_VERBOSE");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

void report_media_problem(std::string_view what, std::string_view reason)
{
    if (!media_verbose()) return;
    // Joined first so that the whole report goes out in one call.
    const std::string line = "vistaloom: " + std::string(what) + ": " + std::string(reason) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace core
