// platform/pixel_format.h: the one pixel-format enumeration of the engine.
//
// Formats carry the Direct3D 9 numbers (D3DFORMAT values), so mode tables, documents, effect
// files and logs read the same everywhere. It lives at the bottom of the layers because both
// the displays (platform) and the graphics device (gfx, as gfx::Format) speak of formats; one
// enumeration means no two lists to keep in step and no casts between them.
//
// Depends on nothing but the standard library. Plain data.
#pragma once

#include <cstdint>

namespace platform {

enum class PixelFormat : std::uint32_t {
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    A8 = 28,
    X4R4G4B4 = 30,
    L8 = 50,
    A8L8 = 51,
    V8U8 = 60,
    V16U16 = 64,
    D32 = 71,
    D15S1 = 73,
    D24S8 = 75,
    D24X8 = 77,
    D24X4S4 = 79,
    D16 = 80,
    Index16 = 101,
    Index32 = 102,
    DXT1 = 0x31545844,  // MAKEFOURCC('D','X','T','1')
    DXT3 = 0x33545844,
    DXT5 = 0x35545844,
};

}  // namespace platform
