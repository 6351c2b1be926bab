// The fixture the shader conformance suites share: a 640 x 480 target of each kind (the size of
// the originals, so their probe positions hold), shaders made from bytecode with their
// diagnostics reported, strips drawn from user memory, and probes that compare red, green and
// blue within Direct3D 9's tolerance, alpha left out as the originals leave it out.
//
// Depends on gfx/device.h, the target fixture and GoogleTest. Threading: the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gfx/device.h"
#include "support/headless_device.h"
#include "target_fixture.h"

namespace gfx_test {

// A shader of `version` whose tokens after the version token are `body` (cases share bodies
// between versions).
inline std::vector<std::uint32_t> with_version(std::uint32_t version, std::span<const std::uint32_t> body)
{
    std::vector<std::uint32_t> tokens{version};
    tokens.insert(tokens.end(), body.begin(), body.end());
    return tokens;
}

// One element of a stream-0 vertex declaration.
constexpr gfx::VertexElement element(std::uint16_t offset, gfx::DeclType type, gfx::DeclUsage usage, std::uint8_t index = 0)
{
    return {0, offset, static_cast<std::uint8_t>(type), 0, static_cast<std::uint8_t>(usage), index};
}

struct Probe {
    std::uint32_t x, y;
    gfx::Color colour;  // 0x00RRGGBB
    int tolerance = 1;  // per channel, as the original compares
};

class ShaderConformance : public TargetTest {
protected:
    ShaderConformance() : TargetTest(640, 480) {}

    std::shared_ptr<gfx::VertexShader> vertex_shader(std::span<const std::uint32_t> tokens)
    {
        std::shared_ptr<gfx::VertexShader> shader;
        std::string diagnostic;
        EXPECT_EQ(device().create_vertex_shader(tokens, shader, &diagnostic), platform::results::ok) << diagnostic;
        return shader;
    }
    std::shared_ptr<gfx::PixelShader> pixel_shader(std::span<const std::uint32_t> tokens)
    {
        std::shared_ptr<gfx::PixelShader> shader;
        std::string diagnostic;
        EXPECT_EQ(device().create_pixel_shader(tokens, shader, &diagnostic), platform::results::ok) << diagnostic;
        return shader;
    }
    std::shared_ptr<gfx::VertexDeclaration> declaration(std::span<const gfx::VertexElement> elements)
    {
        std::shared_ptr<gfx::VertexDeclaration> out;
        EXPECT_EQ(device().create_vertex_declaration(elements, out), platform::results::ok);
        return out;
    }
    // A strip of vertices of `floats` floats each, in the format `fvf`.
    void draw_strip(std::uint32_t fvf, std::span<const float> vertices, std::uint32_t floats)
    {
        device().set_fvf(fvf);
        draw_strip(vertices, floats);
    }
    // A strip in the current format or declaration.
    void draw_strip(std::span<const float> vertices, std::uint32_t floats)
    {
        const auto count = static_cast<std::uint32_t>(vertices.size() / floats);
        ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, count - 2, vertices.data(), floats * sizeof(float)),
                  platform::results::ok);
    }
    void clear(gfx::Color colour) { (void)device().clear(gfx::clear::target | gfx::clear::zbuffer, colour, 1.0f, 0); }
    void expect(std::span<const Probe> probes)
    {
        gfx::PixelImage image = frame();
        for (gfx::Color& pixel : image.pixels) pixel |= 0xFF000000u;
        for (const Probe& p : probes) {
            EXPECT_PIXEL_NEAR(image, p.x, p.y, 0xFF000000u | p.colour, p.tolerance);
        }
    }
    void expect(std::uint32_t x, std::uint32_t y, gfx::Color colour, int tolerance = 1)
    {
        const Probe probe{x, y, colour, tolerance};
        expect({&probe, 1});
    }
};

// The four quarters of the target, as strips of x, y, z: bottom-left, bottom-right, top-right,
// top-left, probed at their centres.
inline constexpr float quarters[4][12] = {
    {-1.0f, -1.0f, 0.1f, -1.0f, 0.0f, 0.1f, 0.0f, -1.0f, 0.1f, 0.0f, 0.0f, 0.1f},
    {0.0f, -1.0f, 0.1f, 0.0f, 0.0f, 0.1f, 1.0f, -1.0f, 0.1f, 1.0f, 0.0f, 0.1f},
    {0.0f, 0.0f, 0.1f, 0.0f, 1.0f, 0.1f, 1.0f, 0.0f, 0.1f, 1.0f, 1.0f, 0.1f},
    {-1.0f, 0.0f, 0.1f, -1.0f, 1.0f, 0.1f, 0.0f, 0.0f, 0.1f, 0.0f, 1.0f, 0.1f},
};
inline constexpr std::uint32_t quarter_centres[4][2] = {{160, 360}, {480, 360}, {480, 120}, {160, 120}};

// The whole target as a strip of x, y, z.
inline constexpr float full_quad[12] = {-1.0f, -1.0f, 0.1f, -1.0f, 1.0f, 0.1f, 1.0f, -1.0f, 0.1f, 1.0f, 1.0f, 0.1f};

inline auto all_targets() { return testing::Values(Target::BackBuffer, Target::RenderTexture, Target::Window); }

}  // namespace gfx_test
