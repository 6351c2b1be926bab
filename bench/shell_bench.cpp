// The idle cost of the saver's loop: processor time per second of wall time while it draws an
// empty scene (clear and present on one 1280 x 720 device), the same loop with a device that
// draws nothing (the shell's own share), and the bare 30 ms sleep the loop is built on. Both report cpu_ms_per_s: milliseconds of processor
// time (all threads of the process, the GL driver's included) per second.
#include "headless_direct3d.h"

#include "gfx/device.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "shell/d3d_screensaver.h"
#include "shell/gl_direct3d.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>

namespace shell {
namespace {

double process_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wall_seconds() { return static_cast<double>(platform::counter_ticks()) / 1e9; }

constexpr platform::DisplayMode screen = bench::headless_screen;
using bench::HeadlessDirect3D;

class EmptyScene final : public CD3DScreensaver {
public:
    EmptyScene(ShellPlatform platform, bool depth) : CD3DScreensaver(std::move(platform)) { preferences_.use_depth_buffer = depth; }
    platform::Result RenderUnit() override
    {
        gfx::Device* device = current_device_->gfx();
        if (device == nullptr) return platform::results::ok;
        if (platform::succeeded(device->begin_scene())) {
            (void)device->clear(gfx::clear::target | gfx::clear::zbuffer, 0xFF000000u, 1.0f, 0);
        }
        return device->end_scene();
    }
};

void report(benchmark::State& state, double cpu, double wall) { state.counters["cpu_ms_per_s"] = benchmark::Counter(1000.0 * cpu / wall); }

void BM_BareSleep30ms(benchmark::State& state)
{
    const double cpu0 = process_cpu_seconds();
    const double wall0 = wall_seconds();
    for (auto _ : state) platform::sleep_milliseconds(30);
    report(state, process_cpu_seconds() - cpu0, wall_seconds() - wall0);
}
BENCHMARK(BM_BareSleep30ms)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// range(0): 1 draws the empty scene with a real (headless, software GL) device, 0 runs the
// same loop with a device that draws nothing.
void BM_LoopPass(benchmark::State& state)
{
    const bool draw = state.range(0) != 0;
    platform::StaticDisplays displays({platform::DisplayInfo{"headless", "", true, false, {0, 0, 1280, 720}, screen, {screen}}});
    platform::SyntheticEventSource events;
    ShellPlatform shell;
    shell.displays = &displays;
    shell.create_direct3d = [draw](const std::vector<platform::DisplayInfo>&) -> std::unique_ptr<Direct3D> {
        return std::make_unique<HeadlessDirect3D>(draw);
    };
    shell.events = &events;
    shell.settings_file = std::filesystem::temp_directory_path() / "vistaloom-bench-settings.ini";
    shell.create_windows = false;
    EmptyScene saver(shell, true);
    LaunchOptions options;
    options.switches.mode = SaverMode::FullScreen;
    if (saver.StartUp(options).failed() || saver.start_render_loop().failed()) {
        state.SkipWithError("the saver did not start");
        return;
    }
    if (saver.has_error() || saver.units().empty()) {
        state.SkipWithError("no headless device");
        return;
    }
    const double cpu0 = process_cpu_seconds();
    const double wall0 = wall_seconds();
    for (auto _ : state) saver.run_loop_pass();
    report(state, process_cpu_seconds() - cpu0, wall_seconds() - wall0);
    saver.shut_down();
}
BENCHMARK(BM_LoopPass)->ArgName("draw")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
}  // namespace shell
