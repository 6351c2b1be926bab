// bench/raw_gl.h: what the benchmarks' raw-GL baselines share: a program from two shader
// texts and a target of their own (framebuffer, colour texture, vertex array, buffers, one
// texture) in the device's current context.
// The baselines call GL directly (libepoxy), which is the point of a baseline.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace bench {

inline GLuint compile_program(const char* vs_text, const char* fs_text)
{
    const GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(vs, 1, &vs_text, nullptr);
    glCompileShader(vs);
    const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(fs, 1, &fs_text, nullptr);
    glCompileShader(fs);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

// A baseline's own target, texture and vertex array in the device's context.
struct RawTarget {
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLuint texture = 0;
    GLuint program = 0;

    RawTarget(std::uint32_t w, std::uint32_t h)
    {
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glGenTextures(1, &texture);
    }
    ~RawTarget()
    {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &color);
        glDeleteTextures(1, &texture);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }
    void texture_from_noise(std::uint32_t w, std::uint32_t h)
    {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
        std::uint32_t seed = 1;
        for (auto& p : pixels) {
            seed = seed * 214013u + 2531011u;
            p = 0x80000000u | (seed >> 8);
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
};

}  // namespace bench
