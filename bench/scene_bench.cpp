// Scene benchmarks: a picture slide with its camera (update and draw apart) beside a raw
// full-screen draw of the same picture, on a 1920 x 1080 headless device.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/scene_record.h"
#include "gfx/device.h"
#include "scene/current.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"

namespace {

struct Scene {
    std::unique_ptr<gfx::Device> device;
    app::SceneRecord record;

    Scene()
    {
        gfx::PresentParameters p;
        p.back_buffer_width = 1920;
        p.back_buffer_height = 1080;
        (void)gfx::Device::create_headless(p, device);
        record.load(*device, scene::embedded_document(), 2);
        record.select(*device);
        record.show()->advance(0);
    }
    ~Scene()
    {
        record = app::SceneRecord();
        scene::set_current_device(nullptr);
        scene::set_current_resource_manager(nullptr);
    }
    // Waits for the GPU by reading one frame back (what a present would wait for).
    void finish()
    {
        gfx::PixelImage image;
        (void)device->read_pixels(nullptr, image);
    }
};

void BM_SlideUpdate(benchmark::State& state)
{
    Scene s;
    float t = 0;
    for (auto _ : state) {
        s.record.show()->advance(t += 1.0f / 30);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SlideUpdate);

void BM_SlideDraw(benchmark::State& state)
{
    Scene s;
    for (auto _ : state) {
        (void)s.device->begin_scene();
        s.record.show()->draw();
        (void)s.device->end_scene();
        (void)s.device->present();
    }
    s.finish();
}
BENCHMARK(BM_SlideDraw)->Unit(benchmark::kMillisecond);

void BM_RawPictureDraw(benchmark::State& state)
{
    Scene s;
    DS_2D_Light& layer = *s.record.show()->current_slide()->layer;
    scene::TexturedScreenQuad quad;
    quad.vertices = {{{0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {1920, 0, 0, 1, 0xFFFFFFFF, 1, 0}, {0, 1080, 0, 1, 0xFFFFFFFF, 0, 1},
                      {1920, 1080, 0, 1, 0xFFFFFFFF, 1, 1}}};
    quad.texture = layer.full_screen_quad().picture.texture.get();
    for (auto _ : state) {
        (void)s.device->begin_scene();
        layer.draw_textured_screen_quad(quad);
        (void)s.device->end_scene();
        (void)s.device->present();
    }
    s.finish();
}
BENCHMARK(BM_RawPictureDraw)->Unit(benchmark::kMillisecond);

}  // namespace
