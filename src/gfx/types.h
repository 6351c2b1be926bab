// gfx/types.h: the plain types and enumerations of the graphics device.
//
// Every enumeration keeps the numeric values Direct3D 9 gives it, so the scene code can be
// written call for call with the conventions the engine's formulas assume, and so values read
// from documents or effect files need no translation. Only what the engine uses is named; the
// device accepts any value of a state and ignores the ones it does not implement.
//
// Depends on platform/pixel_format.h and the standard library. Plain data; no threading rules
// of its own.
#pragma once

#include "platform/pixel_format.h"

#include <cstdint>

namespace gfx {

// Packed colour 0xAARRGGBB, as vertices and clears carry it.
using Color = std::uint32_t;

[[nodiscard]] constexpr Color argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

// Floating-point colour, channels normally 0..1.
struct ColorValue {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;   // exclusive
    std::int32_t bottom = 0;  // exclusive
};

// Pixel formats (D3DFORMAT values): the engine's one enumeration, shared with the displays.
using Format = platform::PixelFormat;

// Memory pools (D3DPOOL values). Managed resources keep a system-memory copy and survive a
// reset; default-pool resources must be released before a reset succeeds.
enum class Pool : std::uint32_t {
    Default = 0,
    Managed = 1,
    SystemMem = 2,
    Scratch = 3,
};

// Usage flags (D3DUSAGE values), combined with |.
namespace usage {
inline constexpr std::uint32_t render_target = 0x00000001;
inline constexpr std::uint32_t depth_stencil = 0x00000002;
inline constexpr std::uint32_t write_only = 0x00000008;
inline constexpr std::uint32_t dynamic = 0x00000200;
inline constexpr std::uint32_t autogen_mipmap = 0x00000400;
}  // namespace usage

// Lock flags (D3DLOCK values), combined with |.
namespace lock {
inline constexpr std::uint32_t read_only = 0x00000010;
inline constexpr std::uint32_t discard = 0x00002000;
inline constexpr std::uint32_t no_overwrite = 0x00001000;
inline constexpr std::uint32_t no_sys_lock = 0x00000800;
}  // namespace lock

// Clear flags (D3DCLEAR values), combined with |.
namespace clear {
inline constexpr std::uint32_t target = 0x00000001;
inline constexpr std::uint32_t zbuffer = 0x00000002;
inline constexpr std::uint32_t stencil = 0x00000004;
}  // namespace clear

// Flexible vertex format codes (D3DFVF values), combined with |. The order of the fields in
// memory is fixed: position, (blend weights), normal, point size, diffuse, specular, texture
// coordinate sets.
namespace fvf {
inline constexpr std::uint32_t xyz = 0x002;
inline constexpr std::uint32_t xyzrhw = 0x004;  // pre-transformed: x, y in pixels, z 0..1, 1/w
inline constexpr std::uint32_t position_mask = 0x400E;
inline constexpr std::uint32_t normal = 0x010;
inline constexpr std::uint32_t psize = 0x020;
inline constexpr std::uint32_t diffuse = 0x040;   // D3DCOLOR 0xAARRGGBB
inline constexpr std::uint32_t specular = 0x080;  // D3DCOLOR 0xAARRGGBB
inline constexpr std::uint32_t tex_count_mask = 0xF00;
inline constexpr std::uint32_t tex_count_shift = 8;
inline constexpr std::uint32_t tex0 = 0x000;
inline constexpr std::uint32_t tex1 = 0x100;
inline constexpr std::uint32_t tex2 = 0x200;
inline constexpr std::uint32_t tex3 = 0x300;
inline constexpr std::uint32_t tex4 = 0x400;
// Size of texture coordinate set i (default 2 floats): D3DFVF_TEXCOORDSIZEn(i).
[[nodiscard]] constexpr std::uint32_t texcoord_size1(int i) { return 3u << (i * 2 + 16); }
[[nodiscard]] constexpr std::uint32_t texcoord_size2(int i) { return 0u << (i * 2 + 16); }
[[nodiscard]] constexpr std::uint32_t texcoord_size3(int i) { return 1u << (i * 2 + 16); }
[[nodiscard]] constexpr std::uint32_t texcoord_size4(int i) { return 2u << (i * 2 + 16); }

// The formats the engine uses, by name.
inline constexpr std::uint32_t pt = xyz | tex1;                       // 0x102, 20 bytes
inline constexpr std::uint32_t pt2 = xyz | tex2;                      // 0x202, 28 bytes
inline constexpr std::uint32_t pd = xyz | diffuse;                    // 0x042, 16 bytes
inline constexpr std::uint32_t pct = xyz | diffuse | tex1;            // 0x142, 24 bytes
inline constexpr std::uint32_t pnt = xyz | normal | tex1;             // 0x112, 32 bytes
inline constexpr std::uint32_t pndt = xyz | normal | diffuse | tex1;  // 0x152, 36 bytes
inline constexpr std::uint32_t rhw_d = xyzrhw | diffuse;              // 0x044, 20 bytes
inline constexpr std::uint32_t rhw_dt = xyzrhw | diffuse | tex1;      // 0x144, 28 bytes
inline constexpr std::uint32_t rhw_t = xyzrhw | tex1;                 // 0x104, 24 bytes
}  // namespace fvf

// Bytes per vertex of a flexible vertex format; 0 for a code the device cannot draw (no
// position, blend weights, or unknown bits).
[[nodiscard]] std::uint32_t fvf_stride(std::uint32_t code);

enum class PrimitiveType : std::uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

// Render states (D3DRENDERSTATETYPE values). Values are 32-bit words; floats are passed as
// their bit pattern (see float_bits).
enum class RenderState : std::uint32_t {
    ZEnable = 7,           // ZB value; default True with an automatic depth surface, else False
    FillMode = 8,          // FillMode; default Solid
    ShadeMode = 9,         // ShadeMode; default Gouraud
    ZWriteEnable = 14,     // bool; default 1
    AlphaTestEnable = 15,  // bool; default 0
    LastPixel = 16,
    SrcBlend = 19,          // Blend; default One
    DestBlend = 20,         // Blend; default Zero
    CullMode = 22,          // Cull; default CCW
    ZFunc = 23,             // Cmp; default LessEqual
    AlphaRef = 24,          // 0..255; default 0
    AlphaFunc = 25,         // Cmp; default Always
    DitherEnable = 26,      // accepted, no effect (8-bit targets)
    AlphaBlendEnable = 27,  // bool; default 0
    FogEnable = 28,         // accepted, fog is not drawn
    SpecularEnable = 29,    // bool; default 0
    StencilEnable = 52,
    StencilFail = 53,
    StencilZFail = 54,
    StencilPass = 55,
    StencilFunc = 56,
    StencilRef = 57,
    StencilMask = 58,
    StencilWriteMask = 59,
    TextureFactor = 60,  // Color; default 0xFFFFFFFF
    Clipping = 136,
    Lighting = 137,                // bool; default 1
    Ambient = 139,                 // Color; default 0
    ColorVertex = 141,             // bool; default 1
    LocalViewer = 142,             // bool; default 1
    NormalizeNormals = 143,        // bool; default 0
    DiffuseMaterialSource = 145,   // MaterialSource; default Color1
    SpecularMaterialSource = 146,  // MaterialSource; default Color2
    AmbientMaterialSource = 147,   // MaterialSource; default Material
    EmissiveMaterialSource = 148,  // MaterialSource; default Material
    PointSize = 154,               // float bits; default 1.0
    PointSpriteEnable = 156,       // accepted, point sprites are not drawn
    MultisampleAntialias = 161,
    ColorWriteEnable = 168,          // mask: 1 red, 2 green, 4 blue, 8 alpha; default 0xF
    BlendOp = 171,                   // BlendOp; default Add
    ScissorTestEnable = 174,         // bool; default 0
    TwoSidedStencilMode = 185,       // bool; default 0: counter-clockwise triangles take the Ccw* states
    CcwStencilFail = 186,            // StencilOp; default Keep
    CcwStencilZFail = 187,           // StencilOp; default Keep
    CcwStencilPass = 188,            // StencilOp; default Keep
    CcwStencilFunc = 189,            // Cmp; default Always
    BlendFactor = 193,               // Color; default 0xFFFFFFFF
    SeparateAlphaBlendEnable = 206,  // bool; default 0
    SrcBlendAlpha = 207,             // Blend; default One
    DestBlendAlpha = 208,            // Blend; default Zero
    BlendOpAlpha = 209,              // BlendOp; default Add
};
inline constexpr std::uint32_t render_state_count = 210;

// Values of the render states.
enum class ZBuffer : std::uint32_t { False = 0, True = 1, UseW = 2 };
enum class FillMode : std::uint32_t { Point = 1, Wireframe = 2, Solid = 3 };
enum class ShadeMode : std::uint32_t { Flat = 1, Gouraud = 2, Phong = 3 };
enum class Blend : std::uint32_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    SrcAlphaSat = 11,
    BothSrcAlpha = 12,
    BothInvSrcAlpha = 13,
    BlendFactor = 14,
    InvBlendFactor = 15,
};
enum class BlendOp : std::uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };
enum class Cull : std::uint32_t {
    None = 1,
    CW = 2,   // culls triangles whose vertices run clockwise on screen
    CCW = 3,  // culls triangles whose vertices run counter-clockwise on screen
};
enum class Cmp : std::uint32_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};
enum class StencilOp : std::uint32_t {
    Keep = 1,
    Zero = 2,
    Replace = 3,
    IncrSat = 4,
    DecrSat = 5,
    Invert = 6,
    Incr = 7,
    Decr = 8,  // Incr, Decr wrap
};
enum class MaterialSource : std::uint32_t { Material = 0, Color1 = 1, Color2 = 2 };

// Texture stage states (D3DTEXTURESTAGESTATETYPE values).
enum class TextureStageState : std::uint32_t {
    ColorOp = 1,       // TextureOp; stage 0 Modulate, others Disable
    ColorArg1 = 2,     // TextureArg; default Texture
    ColorArg2 = 3,     // TextureArg; default Current
    AlphaOp = 4,       // TextureOp; stage 0 SelectArg1, others Disable
    AlphaArg1 = 5,     // TextureArg; default Texture
    AlphaArg2 = 6,     // TextureArg; default Current
    BumpEnvMat00 = 7,  // float bits; default 0
    BumpEnvMat01 = 8,
    BumpEnvMat10 = 9,
    BumpEnvMat11 = 10,
    TexCoordIndex = 11,          // set index | tci flags; default the stage number
    BumpEnvLScale = 22,          // float bits
    BumpEnvLOffset = 23,         // float bits
    TextureTransformFlags = 24,  // ttff value; default Disable
    ColorArg0 = 26,
    AlphaArg0 = 27,
    ResultArg = 28,
    Constant = 32,
};
inline constexpr std::uint32_t texture_stage_state_count = 33;
inline constexpr int max_texture_stages = 8;

// Texture operations (D3DTEXTUREOP values).
enum class TextureOp : std::uint32_t {
    Disable = 1,
    SelectArg1 = 2,
    SelectArg2 = 3,
    Modulate = 4,
    Modulate2x = 5,
    Modulate4x = 6,
    Add = 7,
    AddSigned = 8,
    AddSigned2x = 9,
    Subtract = 10,
    AddSmooth = 11,
    BlendDiffuseAlpha = 12,
    BlendTextureAlpha = 13,
    BlendFactorAlpha = 14,
    BlendTextureAlphaPM = 15,
    BlendCurrentAlpha = 16,
    PreModulate = 17,
    ModulateAlphaAddColor = 18,
    ModulateColorAddAlpha = 19,
    ModulateInvAlphaAddColor = 20,
    ModulateInvColorAddAlpha = 21,
    BumpEnvMap = 22,
    BumpEnvMapLuminance = 23,
    DotProduct3 = 24,
    MultiplyAdd = 25,
    Lerp = 26,
};

// Texture arguments (D3DTA values): a selector, optionally with modifier bits.
namespace ta {
inline constexpr std::uint32_t diffuse = 0x0;
inline constexpr std::uint32_t current = 0x1;
inline constexpr std::uint32_t texture = 0x2;
inline constexpr std::uint32_t tfactor = 0x3;
inline constexpr std::uint32_t specular = 0x4;
inline constexpr std::uint32_t temp = 0x5;
inline constexpr std::uint32_t constant = 0x6;
inline constexpr std::uint32_t select_mask = 0xF;
inline constexpr std::uint32_t complement = 0x10;
inline constexpr std::uint32_t alpha_replicate = 0x20;
}  // namespace ta

// Texture coordinate index flags (D3DTSS_TCI values), or-ed with the set index.
namespace tci {
inline constexpr std::uint32_t passthru = 0x00000;
inline constexpr std::uint32_t camera_space_normal = 0x10000;
inline constexpr std::uint32_t camera_space_position = 0x20000;
inline constexpr std::uint32_t camera_space_reflection_vector = 0x30000;
inline constexpr std::uint32_t sphere_map = 0x40000;
}  // namespace tci

// Texture transform flags (D3DTEXTURETRANSFORMFLAGS values).
namespace ttff {
inline constexpr std::uint32_t disable = 0;
inline constexpr std::uint32_t count1 = 1;
inline constexpr std::uint32_t count2 = 2;
inline constexpr std::uint32_t count3 = 3;
inline constexpr std::uint32_t count4 = 4;
inline constexpr std::uint32_t projected = 256;
}  // namespace ttff

// Sampler states (D3DSAMPLERSTATETYPE values).
enum class SamplerState : std::uint32_t {
    AddressU = 1,  // TextureAddress; default Wrap
    AddressV = 2,  // TextureAddress; default Wrap
    AddressW = 3,
    BorderColor = 4,     // Color; default 0
    MagFilter = 5,       // TextureFilter; default Point
    MinFilter = 6,       // TextureFilter; default Point
    MipFilter = 7,       // TextureFilter; default None
    MipMapLodBias = 8,   // float bits; default 0
    MaxMipLevel = 9,     // most detailed level used; default 0
    MaxAnisotropy = 10,  // default 1
};
inline constexpr std::uint32_t sampler_state_count = 14;
inline constexpr int max_samplers = 8;

enum class TextureAddress : std::uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };
enum class TextureFilter : std::uint32_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3 };

// Transform slots (D3DTRANSFORMSTATETYPE values).
enum class TransformType : std::uint32_t {
    View = 2,
    Projection = 3,
    Texture0 = 16,
    Texture1 = 17,
    Texture2 = 18,
    Texture3 = 19,
    Texture4 = 20,
    Texture5 = 21,
    Texture6 = 22,
    Texture7 = 23,
    World = 256,
};

enum class LightType : std::uint32_t { Point = 1, Spot = 2, Directional = 3 };

struct Vector3Value {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// A light (D3DLIGHT9). The device draws directional lights; other types are stored and skipped.
struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse;
    ColorValue specular;
    ColorValue ambient;
    Vector3Value position;   // unused by directional lights
    Vector3Value direction;  // world space, the way the light travels; need not be normalised
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;
};
inline constexpr int max_lights = 8;

// A material (D3DMATERIAL9).
struct Material {
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emissive;
    float power = 0.0f;  // specular exponent
};

// A viewport (D3DVIEWPORT9), in pixels of the render target, depth range 0..1.
struct Viewport {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float min_z = 0.0f;
    float max_z = 1.0f;
};

enum class ResourceType : std::uint32_t { Surface = 1, Texture = 3, VertexBuffer = 6, IndexBuffer = 7 };

// Description of a surface or texture level (D3DSURFACE_DESC).
struct SurfaceDesc {
    Format format = Format::Unknown;
    ResourceType type = ResourceType::Surface;
    std::uint32_t usage = 0;
    Pool pool = Pool::Default;
    std::uint32_t width = 0;   // pixels
    std::uint32_t height = 0;  // pixels
};

// What a lock hands back: the first byte of the locked rectangle and the distance in bytes
// between its rows (for DXT formats, between rows of 4x4 blocks).
struct LockedRect {
    std::int32_t pitch = 0;
    void* bits = nullptr;
};

// A float passed through a 32-bit state value.
[[nodiscard]] std::uint32_t float_bits(float value);
[[nodiscard]] float bits_float(std::uint32_t value);

}  // namespace gfx
