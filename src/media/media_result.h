// media/media_result.h: the result the picture, mesh and effect services give for bytes they
// cannot read (D3DXERR_INVALIDDATA), beside the device's own results.
//
// Depends on platform/result.h.
#pragma once

#include "platform/result.h"

namespace media {

inline constexpr platform::Result invalid_data = platform::code(0x88760B59u);  // D3DXERR_INVALIDDATA

}  // namespace media
