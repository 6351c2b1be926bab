// Resident memory of a document played headless at 1920 x 1080 through two whole cycles: one
// frame at the start and one in the middle of every slide (each slide is activated and drawn,
// whatever the machine's speed), VmRSS read from /proc/self/status after each, in the middle
// of the first slide that follows it. Arg: the number of slides,
// 5, 14 or 50; 14 is the embedded scene, the others are read from
// $VISTALOOM_BENCH_DOCUMENTS/slides_N.vld (scripts/memory-figures.sh writes them: the embedded
// slides repeated, each copy with pictures of its own). The baseline beside it is the same
// count of slides at load: what a document costs before anything is shown.
//
// Counters (MiB): after_load, after_first_cycle, after_second_cycle, peak (VmHWM), and
// growth_second_cycle_pct, the growth over the second cycle (what an hour of cycles adds to).
// Where the memory goes: with VISTALOOM_BENCH_STOP_AFTER_CYCLE set the process ends right
// after the first cycle, without tearing anything down, so that a heap profiler's view of what
// was never freed (`heaptrack`, its leaks) is what a played document holds, by call site.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/scene_record.h"
#include "gfx/device.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"

namespace {

double status_mib(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + std::strlen(field) + 1, nullptr) / 1024.0;
    }
    return 0;
}

std::vector<std::byte> document_of(std::int64_t slides)
{
    if (slides == 14) {
        const auto embedded = scene::embedded_document();
        return {embedded.begin(), embedded.end()};
    }
    const char* folder = std::getenv("VISTALOOM_BENCH_DOCUMENTS");
    if (folder == nullptr) return {};
    std::ifstream in(std::string(folder) + "/slides_" + std::to_string(slides) + ".vld", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> out(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

void BM_ResidentMemoryOverTwoCycles(benchmark::State& state)
{
    std::vector<std::byte> document = document_of(state.range(0));
    if (document.empty()) {
        state.SkipWithError("set VISTALOOM_BENCH_DOCUMENTS to the folder of slides_5.vld and slides_50.vld");
        return;
    }
    for (auto _ : state) {
        gfx::PresentParameters p;
        p.back_buffer_width = 1920;
        p.back_buffer_height = 1080;
        std::unique_ptr<gfx::Device> device;
        (void)gfx::Device::create_headless(p, device);
        app::SceneRecord record;
        record.load(*device, document, 2);
        document = std::vector<std::byte>();  // as the saver does once every monitor has read it
        record.select(*device);
        const double after_load = status_mib("VmRSS:");
        double after_cycle[2] = {0, 0};
        float start = 0;
        const auto& slides = record.show()->slides();
        // Each sample is taken in the middle of the first slide after a whole cycle: every run
        // then shows the same slide with the same one coming, whatever its length, and the
        // change is a while back (the memory a change lets go is given back once the next
        // slide's pictures are up).
        for (int cycle = 0; cycle <= 2; ++cycle) {
            for (std::size_t i = 0; i < (cycle < 2 ? slides.size() : 1); ++i) {
                const float length = static_cast<float>(slides[i]->cycle_seconds());
                // The slide show steps through the slide as a saver's frames would, 30 a
                // second (the next slide's pictures go up a band a step), and draws the change
                // and the middle.
                constexpr float step = 1.0f / 30.0f;
                bool change = true;
                for (float t = 0.05f; t < length; t += step) {
                    const bool middle = t < length / 2 && t + step >= length / 2;
                    if (std::exchange(change, false) || middle) {
                        record.render(*device, start + t);
                        (void)device->present();
                    } else {
                        record.advance(start + t);
                    }
                    if (!middle || cycle == 0 || i != 0) continue;
                    glFinish();
                    // The picture worker (decoding ahead, giving freed memory back) runs below
                    // the drawing's priority and has a whole slide for it in a saver, whose
                    // frames put what it decoded up meanwhile. The steps here run many times
                    // faster than a saver's clock, so the sample waits for both: frames at the
                    // same time until the next slide's pictures are up (else they are sampled
                    // decoded and waiting, 9 MB, or not, as the machine's load has it), then a
                    // moment for the giving back.
                    for (int frame = 0; frame < 1000 && record.resources()->residency().decoding(); ++frame) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        record.advance(start + t);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    after_cycle[cycle - 1] = status_mib("VmRSS:");
                    if (std::getenv("VISTALOOM_BENCH_STOP_AFTER_CYCLE") != nullptr) std::_Exit(0);
                }
                glFinish();
                start += length + 0.05f;
            }
        }
        state.counters["after_load_mib"] = after_load;
        state.counters["after_first_cycle_mib"] = after_cycle[0];
        state.counters["after_second_cycle_mib"] = after_cycle[1];
        state.counters["peak_mib"] = status_mib("VmHWM:");
        state.counters["growth_second_cycle_pct"] = (after_cycle[1] - after_cycle[0]) / after_cycle[0] * 100.0;
        record = app::SceneRecord();
        resources::set_current_device(nullptr);
        resources::set_current_resource_manager(nullptr);
    }
}
// One document per process: resident memory does not go back to zero between runs, so run
// each with --benchmark_filter=/5/, /14/ or /50/.
BENCHMARK(BM_ResidentMemoryOverTwoCycles)->Arg(5)->Arg(14)->Arg(50)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
