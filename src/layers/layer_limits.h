// layers/layer_limits.h: how the special layers say that a document asked for too much.
//
// Grid sizes, glyph counts and similar sizes come from documents; a layer clamps them to what
// memory and the device allow and says so on stderr, one line each time it sizes itself
// (never per frame): "vistaloom: <what>: <detail>".
// Depends on nothing. Threading: any thread; lines may interleave.
#pragma once

#include <string_view>

namespace layers {

void report_clamp(std::string_view what, std::string_view detail);

}  // namespace layers
