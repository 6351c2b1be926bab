// The dusk meadow slide of the default scene at 1280 x 720: swallows, 140 grass blades,
// fireflies and a motion brush over the tree line, through the real engine, beside raw GL
// drawing its unavoidable passes in the same run: the picture, the three sprite sets (this
// frame's vertices uploaded, each with a texture of its sprite's size and its blending), a
// copy of the frame for the brush to read, and the brush's full-screen pass through its mask.
// Also the CPU cost of all the families' updates in one frame. Frame benchmarks end each
// iteration with glFinish, so the time includes the drawing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/scene_record.h"
#include "gfx/device.h"
#include "objects/ds_sprite_array_obj.h"
#include "raw_gl.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"
#include "resources/current.h"

namespace {

constexpr std::uint32_t screen_w = 1280, screen_h = 720;

struct MeadowScene {
    std::unique_ptr<gfx::Device> device;
    app::SceneRecord record;

    MeadowScene()
    {
        gfx::PresentParameters p;
        p.back_buffer_width = screen_w;
        p.back_buffer_height = screen_h;
        if (platform::failed(gfx::Device::create_headless(p, device))) std::abort();
        record.load(*device, scene::embedded_document(), 2);
        record.select(*device);
        // The meadow alone, so the show stays on it however long the benchmark runs.
        auto& slides = record.show()->slides();
        std::erase_if(slides, [](const auto& slide) { return slide->name.value() != u"Dusk meadow"; });
        if (slides.size() != 1) std::abort();
        slides.front()->display_time.set_value(100000);
        // Past the fade-in, so every frame draws picture, sprites and brush only.
        for (float t = 0; t < 1.5f; t += 0.1f) record.show()->advance(t);
    }
    ~MeadowScene()
    {
        record = app::SceneRecord();
        resources::set_current_device(nullptr);
        resources::set_current_resource_manager(nullptr);
    }
    [[nodiscard]] std::vector<DS_SpriteArrayObj*> families() const
    {
        std::vector<DS_SpriteArrayObj*> out;
        for (const auto& object : record.show()->current_slide()->objects) {
            if (auto* sprites = dynamic_cast<DS_SpriteArrayObj*>(object.get())) out.push_back(sprites);
        }
        return out;
    }
};

// CPU for every family's update in one frame: clocks, sprite steps, vertices rewritten.
void BM_MeadowFamiliesUpdate(benchmark::State& state)
{
    MeadowScene s;
    const std::vector<DS_SpriteArrayObj*> families = s.families();
    if (families.size() != 3) std::abort();
    float t = 1.5f;
    for (auto _ : state) {
        t += 1.0f / 30;
        for (DS_SpriteArrayObj* f : families) f->advance(t);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MeadowFamiliesUpdate)->Unit(benchmark::kMicrosecond);

// A whole frame: the show advances (camera, families, brush) and draws.
void BM_MeadowFrame(benchmark::State& state)
{
    MeadowScene s;
    float t = 1.5f;
    for (auto _ : state) {
        s.record.show()->advance(t += 1.0f / 30);
        (void)s.device->begin_scene();
        s.record.show()->draw();
        (void)s.device->end_scene();
        glFinish();
    }
}
BENCHMARK(BM_MeadowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// One raw sprite set: its texture's size, this frame's vertices, its blending.
struct RawSprites {
    GLuint texture = 0, vbo = 0;
    std::vector<std::byte> vertices;
    GLsizei index_count = 0;
    bool additive = false;
};

void BM_MeadowFrame_RawGL(benchmark::State& state)
{
    MeadowScene s;
    const auto families = s.families();
    bench::RawTarget raw(screen_w, screen_h);
    raw.program = bench::compile_program(R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
uniform vec2 scale;
out vec4 c; out vec2 t;
void main() { gl_Position = vec4(pos.x * scale.x - 1.0, 1.0 - pos.y * scale.y, 0.5, 1.0); c = color; t = uv; })",
                                         R"(#version 330 core
in vec4 c; in vec2 t; uniform sampler2D tex; out vec4 o;
void main() { o = texture(tex, t) * c; })");
    // The brush: the copied frame moved inside the mask.
    const GLuint brush = bench::compile_program(R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 2) in vec2 uv;
uniform vec2 scale;
out vec2 t;
void main() { gl_Position = vec4(pos.x * scale.x - 1.0, 1.0 - pos.y * scale.y, 0.5, 1.0); t = uv; })",
                                                R"(#version 330 core
in vec2 t; uniform sampler2D scene; uniform sampler2D mask; uniform vec2 shift; out vec4 o;
void main() { o = vec4(mix(texture(scene, t).rgb, texture(scene, t - shift).rgb, texture(mask, t).a), 1.0); })");
    // The picture is 1920 x 1080 (the generator's size) drawn over the 1280 x 720 frame.
    const float pw = 1920, ph = 1080;
    auto texture = [](GLuint name, std::uint32_t w, std::uint32_t h) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
        std::uint32_t seed = 7;
        for (auto& p : pixels) p = (seed = seed * 214013u + 2531011u) | 0x80000000u;
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    };
    texture(raw.texture, 1920, 1080);
    const std::uint32_t sprite_sizes[3][2] = {{32, 256}, {64, 64}, {128, 64}};  // grass, fireflies, swallows
    std::vector<RawSprites> sets(families.size());
    std::uint32_t largest = 0;
    for (std::size_t i = 0; i < families.size(); ++i) {
        const gfx::VertexBuffer& vb = *families[i]->vertex_buffer();
        sets[i].vertices.assign(vb.data(), vb.data() + vb.size());
        const std::uint32_t n = static_cast<std::uint32_t>(sets[i].vertices.size() / sizeof(DX_V::PCT) / 4);
        sets[i].index_count = static_cast<GLsizei>(n * 6);
        sets[i].additive = families[i]->sprite_description().blend_mode.value() != 0;
        largest = std::max(largest, n);
        glGenTextures(1, &sets[i].texture);
        glGenBuffers(1, &sets[i].vbo);
        texture(sets[i].texture, sprite_sizes[i % 3][0], sprite_sizes[i % 3][1]);
    }
    std::vector<std::uint16_t> indices(static_cast<std::size_t>(largest) * 6);
    for (std::uint32_t j = 0; j < largest; ++j) {
        const auto b = static_cast<std::uint16_t>(4 * j);
        const std::uint16_t quad[6] = {b,
                                       static_cast<std::uint16_t>(b + 1),
                                       static_cast<std::uint16_t>(b + 2),
                                       static_cast<std::uint16_t>(b + 2),
                                       static_cast<std::uint16_t>(b + 1),
                                       static_cast<std::uint16_t>(b + 3)};
        std::memcpy(&indices[static_cast<std::size_t>(j) * 6], quad, sizeof quad);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, raw.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    GLuint quad_vbo = 0, mask = 0, scene_copy = 0;
    glGenBuffers(1, &quad_vbo);
    glGenTextures(1, &mask);
    glGenTextures(1, &scene_copy);
    texture(mask, 480, 270);
    texture(scene_copy, screen_w, screen_h);
    const DX_V::PCT picture[4] = {
        {0, ph, 0, 0xFFFFFFFFu, 0, 1}, {0, 0, 0, 0xFFFFFFFFu, 0, 0}, {pw, ph, 0, 0xFFFFFFFFu, 1, 1}, {pw, 0, 0, 0xFFFFFFFFu, 1, 0}};
    glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof picture, picture, GL_STATIC_DRAW);
    auto attributes = [] {
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DX_V::PCT), nullptr);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DX_V::PCT), reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(DX_V::PCT), reinterpret_cast<void*>(16));
    };
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
    for (const GLuint program : {raw.program, brush}) {
        glUseProgram(program);
        glUniform2f(glGetUniformLocation(program, "scale"), 2.0f / pw, 2.0f / ph);
    }
    glUniform1i(glGetUniformLocation(brush, "scene"), 0);
    glUniform1i(glGetUniformLocation(brush, "mask"), 1);
    glUniform2f(glGetUniformLocation(brush, "shift"), 0.002f, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glBindSampler(0, 0);
    glBindSampler(1, 0);
    for (auto _ : state) {
        // The picture.
        glDisable(GL_BLEND);
        glUseProgram(raw.program);
        glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
        attributes();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, raw.texture);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // The brush reads the picture drawn so far (it is last in the list, so drawn first).
        glBindTexture(GL_TEXTURE_2D, scene_copy);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, screen_w, screen_h);
        glUseProgram(brush);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, mask);
        glActiveTexture(GL_TEXTURE0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // The sprite sets, last to first, each with this frame's vertices.
        glUseProgram(raw.program);
        glEnable(GL_BLEND);
        for (auto set = sets.rbegin(); set != sets.rend(); ++set) {
            glBlendFunc(GL_SRC_ALPHA, set->additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            glBindBuffer(GL_ARRAY_BUFFER, set->vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(set->vertices.size()), set->vertices.data(), GL_STREAM_DRAW);
            attributes();
            glBindTexture(GL_TEXTURE_2D, set->texture);
            glDrawElements(GL_TRIANGLES, set->index_count, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    for (RawSprites& set : sets) {
        glDeleteTextures(1, &set.texture);
        glDeleteBuffers(1, &set.vbo);
    }
    glDeleteTextures(1, &mask);
    glDeleteTextures(1, &scene_copy);
    glDeleteBuffers(1, &quad_vbo);
    glDeleteProgram(brush);
}
BENCHMARK(BM_MeadowFrame_RawGL)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
