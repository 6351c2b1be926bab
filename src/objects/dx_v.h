// objects/dx_v.h: DX_V, the vertex layouts of the object geometry.
//
// PCT is what every sprite set writes: position in picture pixels, a colour and one texture
// coordinate (vertex format 0x142, 24 bytes).
// Depends on gfx/types.h. Plain data.
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace DX_V {

struct PCT {
    static constexpr std::uint32_t fvf = gfx::fvf::pct;

    float x = 0, y = 0, z = 0;  // picture pixels, x right, y down
    gfx::Color colour = 0;      // 0xAARRGGBB
    float u = 0, v = 0;
};
static_assert(sizeof(PCT) == 24);

}  // namespace DX_V
