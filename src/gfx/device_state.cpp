/*
 * Supplies the default values of the recorded device state and the small conversions around it.
 * Render states are stored as 32-bit integers, so float values pass through the bit casts here, as
 * the point size does during a reset. The size of a flexible-format vertex is worked out from its
 * code alone, with 0 as the answer for layouts that cannot be drawn. A separate mapping tells
 * which dirty bits a changed render state raises. Nothing here raises those bits or calls GL, so
 * whoever changes or resets the state must mark it dirty for the draw to notice.
 */
#include "gfx/device_state.h"

#include <cstring>

namespace gfx {

// Copies the bytes instead of casting the pointer, which would break the aliasing rules. The value
// is not converted: 1.0f becomes 0x3F800000, not 1.
std::uint32_t float_bits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Inverse of float_bits(): 0x42800000 gives 64.0f. Any pattern is accepted, including those of NaN
// and infinity.
float bits_float(std::uint32_t value)
{
    float f = 0.0f;
    std::memcpy(&f, &value, sizeof f);
    return f;
}

// Adds up the tightly packed size in bytes, without padding. Position, normal, diffuse and one
// texture set of two floats give 12 + 12 + 4 + 8 = 36. A result of 0 means the format is refused,
// so callers must test for it before using it as a stride or divisor.
std::uint32_t fvf_stride(std::uint32_t code)
{
    std::uint32_t size = 0;
    switch (code & fvf::position_mask) {
    case fvf::xyz: size = 12; break;
    case fvf::xyzrhw: size = 16; break;
    default: return 0;  // no position, blend weights or XYZW: not drawable here
    }
    if ((code & fvf::normal) != 0) size += 12;
    if ((code & fvf::psize) != 0) size += 4;
    if ((code & fvf::diffuse) != 0) size += 4;
    if ((code & fvf::specular) != 0) size += 4;
    const std::uint32_t sets = (code & fvf::tex_count_mask) >> fvf::tex_count_shift;
    // Each set takes two bits from bit 16 up, so the eighth uses bits 30 and 31. A ninth would
    // shift a 32-bit value by 32, which is undefined.
    if (sets > 8) return 0;
    for (std::uint32_t i = 0; i < sets; ++i) {
        // The two-bit codes do not follow the float count: 0 is two floats, 1 three, 2 four and 3
        // one. Sets without size bits therefore count as 8 bytes. With two sets coded 0 and 1, the
        // loop adds 8 + 12 = 20.
        switch ((code >> (16 + 2 * i)) & 3u) {
        case 0: size += 8; break;
        case 1: size += 12; break;
        case 2: size += 16; break;
        default: size += 4; break;
        }
    }
    return size;
}

namespace detail {

// Leaves render_target, depth_stencil, viewport and scissor as they were, so the caller has to set
// those itself. The uniform versions lie outside this struct and do not move either.
void DeviceState::reset(bool auto_depth)
{
    // Has to come before the individual values. States not named below stay 0, which leaves alpha
    // blending, alpha test, stencil and scissor test off.
    render.fill(0);
    auto set = [this](RenderState s, std::uint32_t v) { render[static_cast<std::uint32_t>(s)] = v; };
    set(RenderState::ZEnable, auto_depth ? 1u : 0u);
    set(RenderState::FillMode, static_cast<std::uint32_t>(FillMode::Solid));
    set(RenderState::ShadeMode, static_cast<std::uint32_t>(ShadeMode::Gouraud));
    set(RenderState::ZWriteEnable, 1);
    set(RenderState::LastPixel, 1);
    set(RenderState::SrcBlend, static_cast<std::uint32_t>(Blend::One));
    set(RenderState::DestBlend, static_cast<std::uint32_t>(Blend::Zero));
    set(RenderState::CullMode, static_cast<std::uint32_t>(Cull::CCW));
    set(RenderState::ZFunc, static_cast<std::uint32_t>(Cmp::LessEqual));
    set(RenderState::AlphaFunc, static_cast<std::uint32_t>(Cmp::Always));
    set(RenderState::StencilFail, 1);
    set(RenderState::StencilZFail, 1);
    set(RenderState::StencilPass, 1);
    set(RenderState::StencilFunc, static_cast<std::uint32_t>(Cmp::Always));
    set(RenderState::StencilMask, 0xFFFFFFFFu);
    set(RenderState::StencilWriteMask, 0xFFFFFFFFu);
    set(RenderState::CcwStencilFail, 1);
    set(RenderState::CcwStencilZFail, 1);
    set(RenderState::CcwStencilPass, 1);
    set(RenderState::CcwStencilFunc, static_cast<std::uint32_t>(Cmp::Always));
    set(RenderState::TextureFactor, 0xFFFFFFFFu);
    set(RenderState::Clipping, 1);
    set(RenderState::Lighting, 1);
    set(RenderState::ColorVertex, 1);
    set(RenderState::LocalViewer, 1);
    set(RenderState::DiffuseMaterialSource, static_cast<std::uint32_t>(MaterialSource::Color1));
    set(RenderState::SpecularMaterialSource, static_cast<std::uint32_t>(MaterialSource::Color2));
    set(RenderState::PointSize, float_bits(1.0f));
    set(RenderState::MultisampleAntialias, 1);
    set(RenderState::ColorWriteEnable, 0xF);
    set(RenderState::BlendOp, static_cast<std::uint32_t>(BlendOp::Add));
    set(RenderState::BlendFactor, 0xFFFFFFFFu);
    set(RenderState::SrcBlendAlpha, static_cast<std::uint32_t>(Blend::One));
    set(RenderState::DestBlendAlpha, static_cast<std::uint32_t>(Blend::Zero));
    set(RenderState::BlendOpAlpha, static_cast<std::uint32_t>(BlendOp::Add));
    // States the device stores without drawing them keep their Direct3D 9 defaults too, so
    // code that reads a state back and restores it later writes a value Direct3D would accept.
    static constexpr struct {
        // A raw index into render, for states written here by number. It must stay below
        // render_state_count, as the loop does no range check; the highest used is 192.
        std::uint32_t state;
        std::uint32_t value;
    } unnamed_defaults[] = {
        {37, 0x3F800000u},   // fog end 1.0
        {38, 0x3F800000u},   // fog density 1.0
        {155, 0x3F800000u},  // point size minimum 1.0
        {158, 0x3F800000u},  // point scale A 1.0
        {162, 0xFFFFFFFFu},  // multisample mask
        {166, 0x42800000u},  // point size maximum 64.0
        {172, 3},            // position degree: cubic
        {173, 1},            // normal degree: linear
        {178, 0x3F800000u},  // minimum tessellation level 1.0
        {179, 0x3F800000u},  // maximum tessellation level 1.0
        {182, 0x3F800000u},  // adaptive tessellation z 1.0
        {190, 0xF},          // colour write enables of targets 1 to 3
        {191, 0xF},         {192, 0xF},
    };
    for (const auto& d : unnamed_defaults) render[d.state] = d.value;

    // Only stage 0 starts out active: it multiplies texture and current colour and takes alpha
    // from the texture. Stages from 1 on are disabled, yet their arguments are still filled in, so
    // enabling one needs just its operation. Each stage reads the coordinate set of its own
    // number, for example stage 3 set 3.
    for (int i = 0; i < max_texture_stages; ++i) {
        auto& st = stage[static_cast<std::size_t>(i)];
        st.fill(0);
        auto put = [&st](TextureStageState s, std::uint32_t v) { st[static_cast<std::uint32_t>(s)] = v; };
        put(TextureStageState::ColorOp, static_cast<std::uint32_t>(i == 0 ? TextureOp::Modulate : TextureOp::Disable));
        put(TextureStageState::ColorArg1, ta::texture);
        put(TextureStageState::ColorArg2, ta::current);
        put(TextureStageState::AlphaOp, static_cast<std::uint32_t>(i == 0 ? TextureOp::SelectArg1 : TextureOp::Disable));
        put(TextureStageState::AlphaArg1, ta::texture);
        put(TextureStageState::AlphaArg2, ta::current);
        put(TextureStageState::TexCoordIndex, static_cast<std::uint32_t>(i));
        put(TextureStageState::ColorArg0, ta::current);
        put(TextureStageState::AlphaArg0, ta::current);
        put(TextureStageState::ResultArg, ta::current);
        texture_matrix[static_cast<std::size_t>(i)] = core::Matrix::identity();
    }
    // Runs over max_samplers entries, separately from the texture stages. Values not named stay 0,
    // which for the mip filter means none in Direct3D 9.
    for (auto& s : sampler) {
        s.fill(0);
        s[static_cast<std::uint32_t>(SamplerState::AddressU)] = static_cast<std::uint32_t>(TextureAddress::Wrap);
        s[static_cast<std::uint32_t>(SamplerState::AddressV)] = static_cast<std::uint32_t>(TextureAddress::Wrap);
        s[static_cast<std::uint32_t>(SamplerState::AddressW)] = static_cast<std::uint32_t>(TextureAddress::Wrap);
        s[static_cast<std::uint32_t>(SamplerState::MagFilter)] = static_cast<std::uint32_t>(TextureFilter::Point);
        s[static_cast<std::uint32_t>(SamplerState::MinFilter)] = static_cast<std::uint32_t>(TextureFilter::Point);
        s[static_cast<std::uint32_t>(SamplerState::MaxAnisotropy)] = 1;
    }
    // The pointers here and below are not owned, so clearing them unbinds the resources without
    // releasing them.
    textures.fill(nullptr);
    world = view = projection = core::Matrix::identity();
    // A light enabled before it is set is Direct3D's default light: white, directional, along +z.
    Light light;
    light.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.direction = {0.0f, 0.0f, 1.0f};
    lights.fill(light);
    light_enabled.fill(false);
    material = Material{};
    fvf = 0;
    stream = nullptr;
    stream_offset = stream_stride = 0;
    indices = nullptr;
    program = nullptr;
    vertex_shader = nullptr;
    pixel_shader = nullptr;
    declaration = nullptr;
    declaration_fvf = 0;
}

// Gives the one dirty group a state belongs to, for the setter to add to the device's dirty bits.
// It says nothing about uniform versions: TextureFactor returns 0 although it is a stage constant,
// so its version must be raised separately.
std::uint32_t render_state_dirty(RenderState state)
{
    switch (state) {
    case RenderState::ZEnable:
    case RenderState::ZWriteEnable:
    case RenderState::ZFunc: return dirty::depth;
    case RenderState::SrcBlend:
    case RenderState::DestBlend:
    case RenderState::AlphaBlendEnable:
    case RenderState::BlendOp:
    case RenderState::BlendFactor:
    case RenderState::SeparateAlphaBlendEnable:
    case RenderState::SrcBlendAlpha:
    case RenderState::DestBlendAlpha:
    case RenderState::BlendOpAlpha: return dirty::blend;
    case RenderState::CullMode:
    case RenderState::FillMode:
    case RenderState::ColorWriteEnable: return dirty::raster;
    case RenderState::ScissorTestEnable: return dirty::scissor;
    case RenderState::StencilEnable:
    case RenderState::StencilFail:
    case RenderState::StencilZFail:
    case RenderState::StencilPass:
    case RenderState::StencilFunc:
    case RenderState::StencilRef:
    case RenderState::StencilMask:
    case RenderState::StencilWriteMask:
    case RenderState::TwoSidedStencilMode:
    case RenderState::CcwStencilFail:
    case RenderState::CcwStencilZFail:
    case RenderState::CcwStencilPass:
    case RenderState::CcwStencilFunc: return dirty::stencil;
    // These states are inputs of the fixed-function key, so a change may select another program
    // instead of changing a GL state or a uniform.
    case RenderState::AlphaTestEnable:
    case RenderState::AlphaFunc:
    case RenderState::SpecularEnable:
    case RenderState::Lighting:
    case RenderState::ColorVertex:
    case RenderState::LocalViewer:
    case RenderState::NormalizeNormals:
    case RenderState::DiffuseMaterialSource:
    case RenderState::SpecularMaterialSource:
    case RenderState::AmbientMaterialSource:
    case RenderState::EmissiveMaterialSource:
    case RenderState::ShadeMode: return dirty::program;
    // Reached by states that are only stored or that travel as uniforms. A state the draw starts
    // sending to GL needs a case above, or changing it alone would leave the old GL value in
    // place.
    default: return 0;
    }
}

}  // namespace detail
}  // namespace gfx
