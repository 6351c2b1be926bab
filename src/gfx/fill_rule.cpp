/*
 * Finds out how the running GL driver fills pixels whose centres lie exactly on a triangle edge.
 * probe_fill_rule draws a small white square through a throwaway program, covered turns the pixels
 * read back into a bit mask, and comparing that mask with the top-left one picks the rule. The two
 * small functions at the end turn the rule into the y sign and position shift that drawing code
 * applies. The probe clears and draws in the target itself, so it belongs before any picture that
 * must be kept.
 */
#include "gfx/fill_rule.h"

#include <epoxy/gl.h>

#include <array>
#include <cstdint>

namespace gfx::detail {

namespace {

constexpr int probe_size = 4;  // pixels

GLuint compile(GLenum kind, const char* text)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// Which pixels of the probe square come out covered, rows top first: bit (y * 4 + x).
std::uint32_t covered(unsigned framebuffer, bool window, bool flipped, GLint y_sign)
{
    const GLenum natural = window ? GL_LOWER_LEFT : GL_UPPER_LEFT;
    const GLenum other = window ? GL_UPPER_LEFT : GL_LOWER_LEFT;
    // GL_FRAMEBUFFER binds the draw and the read target together, so glReadPixels below reads what
    // was just drawn.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClipControl(flipped ? other : natural, GL_ZERO_TO_ONE);
    glViewport(0, 0, probe_size, probe_size);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUniform1f(y_sign, flipped ? -1.0f : 1.0f);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::array<std::uint32_t, probe_size * probe_size> pixels{};
    glReadPixels(0, 0, probe_size, probe_size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::uint32_t bits = 0;
    for (int row = 0; row < probe_size; ++row) {
        // The window's rows run bottom to top; with either origin the picture stands upright.
        const int y = window ? probe_size - 1 - row : row;
        for (int x = 0; x < probe_size; ++x) {
            // On a little-endian machine the low byte is red, which is 255 inside the white square
            // and 0 elsewhere. The pixel at x = 2, y = 1 sets bit 1 * 4 + 2 = 6.
            if ((pixels[static_cast<std::size_t>(row * probe_size + x)] & 0xFFu) != 0) bits |= 1u << (y * probe_size + x);
        }
    }
    return bits;
}

}  // namespace

FillRule probe_fill_rule(unsigned framebuffer, bool window)
{
    // A square from (1, 1) to (3, 3) in Direct3D pixels, moved by exactly half a pixel: its
    // edges run through the centres of rows and columns 1 and 3. The top-left rule covers
    // columns 1, 2 of rows 1, 2.
    static constexpr const char* vertex =
        "#version 330 core\n"
        "layout(location = 0) in vec2 p;\n"
        "uniform float y_sign;\n"
        "void main() { gl_Position = vec4(p.x, p.y * y_sign, 0.0, 1.0); }\n";
    static constexpr const char* fragment =
        "#version 330 core\n"
        "out vec4 colour;\n"
        "void main() { colour = vec4(1.0); }\n";
    // ndc(1) is 1.5 * 2 / 4 - 1 = -0.25 and ndc(3) is 0.75. Floats hold both exactly, so the edges
    // truly hit the pixel centres and rounding cannot decide the tie.
    const auto ndc = [](float pixels) { return (pixels + 0.5f) * 2.0f / probe_size - 1.0f; };
    const float square[8] = {ndc(1), -ndc(1), ndc(3), -ndc(1), ndc(1), -ndc(3), ndc(3), -ndc(3)};
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // Stays in force when the program does not link or when neither way of drawing gives the
    // expected mask.
    FillRule rule = FillRule::Shifted;
    if (linked == GL_TRUE) {
        GLuint vao = 0;
        GLuint vbo = 0;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof square, square, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glUseProgram(program);
        const GLint y_sign = glGetUniformLocation(program, "y_sign");
        constexpr std::uint32_t expected = (1u << 5) | (1u << 6) | (1u << 9) | (1u << 10);  // (1..2, 1..2)
        if (covered(framebuffer, window, false, y_sign) == expected) {
            rule = FillRule::Natural;
        } else if (covered(framebuffer, window, true, y_sign) == expected) {
            rule = FillRule::Flipped;
        }
        glUseProgram(0);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
    }
    glDeleteProgram(program);
    return rule;
}

float fill_rule_y_sign(FillRule rule) { return rule == FillRule::Flipped ? -1.0f : 1.0f; }

// The shifted value is 0.4921875: an edge at pixel 1 lands at 1.4921875, just before the centre at
// 1.5, so pixel 1 is inside a left or top edge and outside a right or bottom one.
float fill_rule_shift(FillRule rule) { return rule == FillRule::Shifted ? 0.5f - 1.0f / 128.0f : 0.5f; }

}  // namespace gfx::detail
