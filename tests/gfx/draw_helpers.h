// Small helpers the device's pixel-probe tests share: vertex layouts, textures from pixels and
// full-target quads.
#pragma once

#include "gfx/device.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace gfx_test {

// Supplies the vertices, textures and sampler settings from which pixel tests build a draw with a
// predictable result. A test fills a texture, binds it and sets its stages, then passes the
// vertices from screen_quad to draw_screen_quad, which selects the vertex format and issues the
// strip. The device reads the vertex structs as raw bytes, so their layout must match the format
// code in use. Helpers that return a value check with EXPECT, since ASSERT works only in void
// functions.
struct RhwColorTex {  // 0x144
    float x, y, z, rhw;
    gfx::Color color;
    float u, v;
};

// Has no rhw, so its positions pass through the transforms, unlike those of the pre-transformed
// vertex.
struct PosTex {  // 0x102
    float x, y, z;
    float u, v;
};

// The order position, normal, colour is the one Direct3D's vertex format prescribes.
struct PosNormalColor {  // 0x052
    float x, y, z;
    float nx, ny, nz;
    gfx::Color color;
};

// A pre-transformed strip over pixels [x0, x1) x [y0, y1) with texture u0..u1, v0..v1.
inline std::array<RhwColorTex, 4> screen_quad(float x0, float y0, float x1, float y1, gfx::Color color, float u0 = 0.0f, float v0 = 0.0f,
                                              float u1 = 1.0f, float v1 = 1.0f)
{
    // Pixel centres lie on whole numbers, so the half-pixel shift puts edges between pixels. A
    // quad from 0 to 4 becomes -0.5 to 3.5, and pixel 0 samples u = 0.125, the centre of the first
    // of four texels.
    x0 -= 0.5f;
    y0 -= 0.5f;
    x1 -= 0.5f;
    y1 -= 0.5f;
    return {{{x0, y0, 0.5f, 1.0f, color, u0, v0},
             {x1, y0, 0.5f, 1.0f, color, u1, v0},
             {x0, y1, 0.5f, 1.0f, color, u0, v1},
             {x1, y1, 0.5f, 1.0f, color, u1, v1}}};
}

inline void draw_screen_quad(gfx::Device& device, const std::array<RhwColorTex, 4>& quad)
{
    device.set_fvf(gfx::fvf::rhw_dt);
    ASSERT_EQ(device.draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad.data(), sizeof(RhwColorTex)), platform::results::ok);
}

// A one-level managed texture filled from 0xAARRGGBB pixels, rows top to bottom.
inline std::shared_ptr<gfx::Texture> argb_texture(gfx::Device& device, std::uint32_t width, std::uint32_t height,
                                                  const std::vector<gfx::Color>& pixels)
{
    std::shared_ptr<gfx::Texture> texture;
    EXPECT_EQ(device.create_texture(width, height, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, texture), platform::results::ok);
    gfx::LockedRect locked;
    EXPECT_EQ(texture->lock_rect(0, locked), platform::results::ok);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Rows are copied one by one because the locked pitch may be larger than width * 4.
        std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * static_cast<std::uint32_t>(locked.pitch), &pixels[y * width], width * 4);
    }
    EXPECT_EQ(texture->unlock_rect(0), platform::results::ok);
    return texture;
}

// A texture of any format filled with raw level-0 bytes (tightly packed rows).
inline std::shared_ptr<gfx::Texture> raw_texture(gfx::Device& device, std::uint32_t width, std::uint32_t height, gfx::Format format,
                                                 const std::vector<std::uint8_t>& bytes)
{
    std::shared_ptr<gfx::Texture> texture;
    EXPECT_EQ(device.create_texture(width, height, 1, 0, format, gfx::Pool::Managed, texture), platform::results::ok);
    // Gives the caller a null texture when the format cannot be created.
    if (texture == nullptr) return nullptr;
    gfx::LockedRect locked;
    EXPECT_EQ(texture->lock_rect(0, locked), platform::results::ok);
    // A single copy fills the level, so the rows in bytes must be spaced exactly as the locked
    // pitch.
    std::memcpy(locked.bits, bytes.data(), bytes.size());
    EXPECT_EQ(texture->unlock_rect(0), platform::results::ok);
    return texture;
}

// Point sampling and the given addressing on a sampler.
inline void point_sampling(gfx::Device& device, std::uint32_t sampler, gfx::TextureAddress address = gfx::TextureAddress::Clamp)
{
    // Point filtering returns unmixed texels, so probes can expect exact colours.
    device.set_sampler_state(sampler, gfx::SamplerState::MinFilter, static_cast<std::uint32_t>(gfx::TextureFilter::Point));
    device.set_sampler_state(sampler, gfx::SamplerState::MagFilter, static_cast<std::uint32_t>(gfx::TextureFilter::Point));
    device.set_sampler_state(sampler, gfx::SamplerState::AddressU, static_cast<std::uint32_t>(address));
    device.set_sampler_state(sampler, gfx::SamplerState::AddressV, static_cast<std::uint32_t>(address));
}

inline void set_stage(gfx::Device& device, std::uint32_t stage, gfx::TextureStageState state, std::uint32_t value)
{
    device.set_texture_stage_state(stage, state, value);
}

inline std::uint32_t op(gfx::TextureOp o) { return static_cast<std::uint32_t>(o); }

}  // namespace gfx_test
