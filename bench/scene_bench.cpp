// Scene benchmarks: a picture slide with its camera (update and draw apart, and whole frames)
// beside raw GL clearing a target and drawing the same-sized picture over all of it, at
// 1280 x 720 and 1920 x 1080, headless. The whole-frame and raw benchmarks end every iteration
// with glFinish, so both include the drawing itself; their ratio is the device's and the
// scene's whole cost over what the GL underneath needs for the picture.
// The raw baseline calls GL directly (libepoxy), which is the point of a baseline; it borrows
// the scene's context and leaves the scene's objects alone.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/scene_record.h"
#include "raw_gl.h"
#include "gfx/device.h"
#include "resources/current.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"

namespace {

struct Scene {
    std::unique_ptr<gfx::Device> device;
    app::SceneRecord record;

    Scene(std::uint32_t width, std::uint32_t height)
    {
        gfx::PresentParameters p;
        p.back_buffer_width = width;
        p.back_buffer_height = height;
        (void)gfx::Device::create_headless(p, device);
        record.load(*device, scene::embedded_document(), 2);
        record.select(*device);
        // The picture slide alone: the showcase's objects have benchmarks of their own.
        for (const auto& slide : record.show()->slides()) slide->objects.clear();
        record.show()->advance(0);
    }
    ~Scene()
    {
        record = app::SceneRecord();
        resources::set_current_device(nullptr);
        resources::set_current_resource_manager(nullptr);
    }
    [[nodiscard]] const gfx::Texture* picture() const
    {
        const auto& slide = record.show()->current_slide();
        return slide && slide->layer ? slide->layer->full_screen_quad().picture.texture.get() : nullptr;
    }
};

std::uint32_t width_of(const benchmark::State& state) { return static_cast<std::uint32_t>(state.range(0)); }
std::uint32_t height_of(const benchmark::State& state) { return static_cast<std::uint32_t>(state.range(1)); }

void BM_SlideUpdate(benchmark::State& state)
{
    Scene s(width_of(state), height_of(state));
    float t = 0;
    for (auto _ : state) {
        s.record.show()->advance(t += 1.0f / 30);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SlideUpdate)->Args({1920, 1080});

// A whole frame of the picture slide: the camera moves, the slide draws, the frame is
// presented and finished.
void BM_PictureSlideFrame(benchmark::State& state)
{
    Scene s(width_of(state), height_of(state));
    float t = 0;
    for (auto _ : state) {
        s.record.show()->advance(t += 1.0f / 30);
        (void)s.device->begin_scene();
        s.record.show()->draw();
        (void)s.device->end_scene();
        (void)s.device->present();
        glFinish();
    }
    state.counters["gl_calls_per_frame"] =
        benchmark::Counter(static_cast<double>(s.device->stats().gl_calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PictureSlideFrame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: a bare GL program clears a target of the frame's size and draws a picture of
// the slide's picture size over all of it, linearly filtered.
void BM_RawGlClearAndPicture(benchmark::State& state)
{
    const std::uint32_t w = width_of(state);
    const std::uint32_t h = height_of(state);
    Scene s(w, h);  // for its context and the picture's size only
    const gfx::Texture* picture = s.picture();
    static constexpr const char* vs_text =
        "#version 330 core\n"
        "layout(location = 0) in vec2 pos;\n"
        "out vec2 uv;\n"
        "void main() { uv = pos * vec2(0.5, -0.5) + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }\n";
    static constexpr const char* fs_text =
        "#version 330 core\n"
        "in vec2 uv; uniform sampler2D picture; out vec4 colour;\n"
        "void main() { colour = texture(picture, uv); }\n";
    bench::RawTarget raw(w, h);
    raw.texture_from_noise(picture != nullptr ? picture->width() : w, picture != nullptr ? picture->height() : h);
    raw.program = bench::compile_program(vs_text, fs_text);
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, raw.vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glUseProgram(raw.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, raw.texture);
    glBindSampler(0, 0);
    glUniform1i(glGetUniformLocation(raw.program, "picture"), 0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
    }
}
BENCHMARK(BM_RawGlClearAndPicture)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
