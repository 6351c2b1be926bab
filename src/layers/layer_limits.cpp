/*
 * Builds the whole message first, so that it goes to stderr in a single call.
 */
#include "layers/layer_limits.h"

#include <cstdio>
#include <string>

namespace layers {

void report_clamp(std::string_view what, std::string_view detail)
{
    const std::string line = "vistaloom: " + std::string(what) + ": " + std::string(detail) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace layers
