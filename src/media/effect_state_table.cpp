/*
 * Maps the operation number of a compiled effect to the kind of thing it sets, the device's number
 * for it and the form of its value. The data is one constant table built at compile time;
 * effect_state_info searches it and effect_state_name turns the result into text for messages. A
 * device number means something only together with its kind: 7 is ZEnable as a render state,
 * BumpEnvMat00 as a texture stage state and MipFilter as a sampler state. Nothing here touches the
 * device or keeps changing state, so the calls may come in any order.
 */
#include "media/effect_state_table.h"

#include <array>

namespace media {
namespace {

using K = EffectStateKind;

// One row: the operation as key, then kind, device number, float flag and name, in the order
// EffectStateInfo declares them, because the rows fill the fields by position. The flag decides
// how a value becomes a device word: 2.5 for FogStart goes over as its float bits, for AlphaRef it
// is truncated to 2. Kinds that need no device number, such as the lights and shaders, carry 0.
// The array size must follow the row count: surplus rows do not compile, while missing ones would
// leave blank entries with operation 0.
struct Entry {
    std::uint32_t operation;
    EffectStateInfo info;
};

// Render states 0..75 run in the order of the Direct3D 9 render state names (the sixteen Wrap
// states together, PointSize_Max after PointSize_Min), which the conformance effects confirm at
// ZEnable (0), FogEnable (14), FogStart (18), FogDensity (20), PointScale_A and _B (65, 66) and
// BlendOp (75). Texture stage states follow their Direct3D order from ColorOp (AlphaOp is 107),
// sampler states theirs from Texture (MagFilter 169, MinFilter 170, MipFilter 171).
constexpr std::array<Entry, 127> table{{
    {0, {K::Render, 7, false, "ZEnable"}},
    {1, {K::Render, 8, false, "FillMode"}},
    {2, {K::Render, 9, false, "ShadeMode"}},
    {3, {K::Render, 14, false, "ZWriteEnable"}},
    {4, {K::Render, 15, false, "AlphaTestEnable"}},
    {5, {K::Render, 16, false, "LastPixel"}},
    {6, {K::Render, 19, false, "SrcBlend"}},
    {7, {K::Render, 20, false, "DestBlend"}},
    {8, {K::Render, 22, false, "CullMode"}},
    {9, {K::Render, 23, false, "ZFunc"}},
    {10, {K::Render, 24, false, "AlphaRef"}},
    {11, {K::Render, 25, false, "AlphaFunc"}},
    {12, {K::Render, 26, false, "DitherEnable"}},
    {13, {K::Render, 27, false, "AlphaBlendEnable"}},
    {14, {K::Render, 28, false, "FogEnable"}},
    {15, {K::Render, 29, false, "SpecularEnable"}},
    {16, {K::Render, 34, false, "FogColor"}},
    {17, {K::Render, 35, false, "FogTableMode"}},
    {18, {K::Render, 36, true, "FogStart"}},
    {19, {K::Render, 37, true, "FogEnd"}},
    {20, {K::Render, 38, true, "FogDensity"}},
    {21, {K::Render, 48, false, "RangeFogEnable"}},
    {22, {K::Render, 52, false, "StencilEnable"}},
    {23, {K::Render, 53, false, "StencilFail"}},
    {24, {K::Render, 54, false, "StencilZFail"}},
    {25, {K::Render, 55, false, "StencilPass"}},
    {26, {K::Render, 56, false, "StencilFunc"}},
    {27, {K::Render, 57, false, "StencilRef"}},
    {28, {K::Render, 58, false, "StencilMask"}},
    {29, {K::Render, 59, false, "StencilWriteMask"}},
    {30, {K::Render, 60, false, "TextureFactor"}},
    {31, {K::Render, 128, false, "Wrap0"}},
    {32, {K::Render, 129, false, "Wrap1"}},
    {33, {K::Render, 130, false, "Wrap2"}},
    {34, {K::Render, 131, false, "Wrap3"}},
    {35, {K::Render, 132, false, "Wrap4"}},
    {36, {K::Render, 133, false, "Wrap5"}},
    {37, {K::Render, 134, false, "Wrap6"}},
    {38, {K::Render, 135, false, "Wrap7"}},
    {39, {K::Render, 198, false, "Wrap8"}},
    {40, {K::Render, 199, false, "Wrap9"}},
    {41, {K::Render, 200, false, "Wrap10"}},
    {42, {K::Render, 201, false, "Wrap11"}},
    {43, {K::Render, 202, false, "Wrap12"}},
    {44, {K::Render, 203, false, "Wrap13"}},
    {45, {K::Render, 204, false, "Wrap14"}},
    {46, {K::Render, 205, false, "Wrap15"}},
    {47, {K::Render, 136, false, "Clipping"}},
    {48, {K::Render, 137, false, "Lighting"}},
    {49, {K::Render, 139, false, "Ambient"}},
    {50, {K::Render, 140, false, "FogVertexMode"}},
    {51, {K::Render, 141, false, "ColorVertex"}},
    {52, {K::Render, 142, false, "LocalViewer"}},
    {53, {K::Render, 143, false, "NormalizeNormals"}},
    {54, {K::Render, 145, false, "DiffuseMaterialSource"}},
    {55, {K::Render, 146, false, "SpecularMaterialSource"}},
    {56, {K::Render, 147, false, "AmbientMaterialSource"}},
    {57, {K::Render, 148, false, "EmissiveMaterialSource"}},
    {58, {K::Render, 151, false, "VertexBlend"}},
    {59, {K::Render, 152, false, "ClipPlaneEnable"}},
    {60, {K::Render, 154, true, "PointSize"}},
    {61, {K::Render, 155, true, "PointSize_Min"}},
    {62, {K::Render, 166, true, "PointSize_Max"}},
    {63, {K::Render, 156, false, "PointSpriteEnable"}},
    {64, {K::Render, 157, false, "PointScaleEnable"}},
    {65, {K::Render, 158, true, "PointScale_A"}},
    {66, {K::Render, 159, true, "PointScale_B"}},
    {67, {K::Render, 160, true, "PointScale_C"}},
    {68, {K::Render, 161, false, "MultiSampleAntialias"}},
    {69, {K::Render, 162, false, "MultiSampleMask"}},
    {70, {K::Render, 163, false, "PatchEdgeStyle"}},
    {71, {K::Render, 165, false, "DebugMonitorToken"}},
    {72, {K::Render, 167, false, "IndexedVertexBlendEnable"}},
    {73, {K::Render, 168, false, "ColorWriteEnable"}},
    {74, {K::Render, 170, true, "TweenFactor"}},
    {75, {K::Render, 171, false, "BlendOp"}},
    {104, {K::TextureStage, 1, false, "ColorOp"}},
    {105, {K::TextureStage, 2, false, "ColorArg1"}},
    {106, {K::TextureStage, 3, false, "ColorArg2"}},
    {107, {K::TextureStage, 4, false, "AlphaOp"}},
    {108, {K::TextureStage, 5, false, "AlphaArg1"}},
    {109, {K::TextureStage, 6, false, "AlphaArg2"}},
    {110, {K::TextureStage, 7, true, "BumpEnvMat00"}},
    {111, {K::TextureStage, 8, true, "BumpEnvMat01"}},
    {112, {K::TextureStage, 9, true, "BumpEnvMat10"}},
    {113, {K::TextureStage, 10, true, "BumpEnvMat11"}},
    {114, {K::TextureStage, 11, false, "TexCoordIndex"}},
    {115, {K::TextureStage, 22, true, "BumpEnvLScale"}},
    {116, {K::TextureStage, 23, true, "BumpEnvLOffset"}},
    {117, {K::TextureStage, 24, false, "TextureTransformFlags"}},
    {118, {K::TextureStage, 26, false, "ColorArg0"}},
    {119, {K::TextureStage, 27, false, "AlphaArg0"}},
    {120, {K::TextureStage, 28, false, "ResultArg"}},
    {124, {K::Transform, 2, true, "ViewTransform"}},
    {125, {K::Transform, 256, true, "WorldTransform"}},
    {132, {K::Light, 0, true, "LightType"}},
    {133, {K::Light, 0, true, "LightDiffuse"}},
    {134, {K::Light, 0, true, "LightSpecular"}},
    {135, {K::Light, 0, true, "LightAmbient"}},
    {136, {K::Light, 0, true, "LightPosition"}},
    {137, {K::Light, 0, true, "LightDirection"}},
    {138, {K::Light, 0, true, "LightRange"}},
    {139, {K::Light, 0, true, "LightFalloff"}},
    {140, {K::Light, 0, true, "LightAttenuation0"}},
    {141, {K::Light, 0, true, "LightAttenuation1"}},
    {142, {K::Light, 0, true, "LightAttenuation2"}},
    {143, {K::Light, 0, true, "LightTheta"}},
    {144, {K::Light, 0, true, "LightPhi"}},
    {145, {K::Light, 0, false, "LightEnable"}},
    {146, {K::VertexShader, 0, false, "VertexShader"}},
    {147, {K::PixelShader, 0, false, "PixelShader"}},
    {148, {K::VertexShaderConstant, 0, true, "VertexShaderConstantF"}},
    {152, {K::VertexShaderConstant, 0, true, "VertexShaderConstant1"}},
    {156, {K::PixelShaderConstant, 0, true, "PixelShaderConstantF"}},
    {164, {K::SamplerTexture, 0, false, "Texture"}},
    {165, {K::Sampler, 1, false, "AddressU"}},
    {166, {K::Sampler, 2, false, "AddressV"}},
    {167, {K::Sampler, 3, false, "AddressW"}},
    {168, {K::Sampler, 4, false, "BorderColor"}},
    {169, {K::Sampler, 5, false, "MagFilter"}},
    {170, {K::Sampler, 6, false, "MinFilter"}},
    {171, {K::Sampler, 7, false, "MipFilter"}},
    {172, {K::Sampler, 8, true, "MipMapLodBias"}},
    {173, {K::Sampler, 9, false, "MaxMipLevel"}},
    {174, {K::Sampler, 10, false, "MaxAnisotropy"}},
    {175, {K::Sampler, 11, false, "SRGBTexture"}},
    {178, {K::SamplerBinding, 0, false, "Sampler"}},
}};

}  // namespace

// Returns a pointer into the constant table, so it stays valid for the whole run and the caller
// must not free it. Operation 107 gives TextureStage, 4, AlphaOp; 100 falls in the gap between 75
// and 104 and gives nullptr. A result that is not null does not yet mean the state can be set: the
// light rows are found like the others, so a caller has to look at the kind as well.
const EffectStateInfo* effect_state_info(std::uint32_t operation)
{
    // Compares the key instead of indexing, because position and operation agree only up to 75:
    // operation 104 sits at position 76. The loop variable must stay a reference, since the
    // address of a copy's info would dangle after the return.
    for (const Entry& entry : table)
        if (entry.operation == operation) return &entry.info;
    // Null keeps an unknown number apart from operation 0, which is a real entry.
    return nullptr;
}

// Accepts any number, known or not, so an error message can be built for a state that the lookup
// has just refused. The known and unknown forms share the prefix: 164 gives "state Texture", 100
// gives "state 100".
std::string effect_state_name(std::uint32_t operation)
{
    const EffectStateInfo* info = effect_state_info(operation);
    // The explicit std::string is needed because a literal and the name are both char pointers,
    // which cannot be added; it also gives both branches the same type.
    return info ? std::string("state ") + info->name : "state " + std::to_string(operation);
}

}  // namespace media
