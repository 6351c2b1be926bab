// What sound costs the saver.
//
// BM_FirstSoundGraph: the process's first sound graph with the desktop's output: GStreamer's
// one-time start (its plugin registry), the playback element and the output probe. Registered
// first so that nothing before it has started GStreamer; a saver pays this once per run.
//
// BM_StartUpToFirstFrame: from constructing the application to its first frame drawn, with the
// built-in scene on one headless 1280 x 720 device; sound:0 runs without a sound graph
// (VISTALOOM_AUDIO_SINK=none), sound:1 with the desktop's output (or the silent fallback on a
// machine without a sound device): GStreamer started, the rain loop extracted and playing.
// Each is run twice, alternating, so that neither side gets the machine's one-time costs (the
// GL driver's start lands in the first run; first_ms shows it).
//
// BM_PlaybackCpu: processor time per second of wall time while the rain loop plays once from
// start to end; mode:0 is our graph in this process, mode:1 GStreamer's own gst-launch-1.0
// playing the same file through the same output, measured from its exit rusage.
#include "headless_direct3d.h"

#include "app/rivav_screensaver.h"
#include "audio/sound_graph.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

double wall_seconds() { return static_cast<double>(platform::counter_ticks()) / 1e9; }

double cpu_seconds(const rusage& r)
{
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return s(r.ru_utime) + s(r.ru_stime);
}

void BM_FirstSoundGraph(benchmark::State& state)
{
    for (auto _ : state) {
        auto graph = audio::SoundGraph::create({});
        if (!graph) state.SkipWithError("no sound graph");
    }
}
BENCHMARK(BM_FirstSoundGraph)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StartUpToFirstFrame(benchmark::State& state)
{
    const bool sound = state.range(0) != 0;
    if (sound) {
        ::unsetenv("VISTALOOM_AUDIO_SINK");
    } else {
        ::setenv("VISTALOOM_AUDIO_SINK", "none", 1);
    }
    platform::StaticDisplays displays(
        {platform::DisplayInfo{"headless", "", true, false, {0, 0, 1280, 720}, bench::headless_screen, {bench::headless_screen}}});
    platform::SyntheticEventSource events;
    double first = -1.0;
    for (auto _ : state) {
        const double start = wall_seconds();
        shell::ShellPlatform shell;
        shell.displays = &displays;
        shell.create_direct3d = [](const std::vector<platform::DisplayInfo>&) -> std::unique_ptr<shell::Direct3D> {
            return std::make_unique<bench::HeadlessDirect3D>(true);
        };
        shell.events = &events;
        shell.settings_file = std::filesystem::temp_directory_path() / "vistaloom-bench-settings.ini";
        shell.create_windows = false;
        app::CRivavScreensaver saver(shell);
        shell::LaunchOptions options;
        options.switches.mode = shell::SaverMode::FullScreen;
        if (saver.StartUp(options).failed() || saver.start_render_loop().failed() || saver.has_error()) {
            state.SkipWithError("the saver did not start");
            break;
        }
        saver.run_frame_step();
        const double elapsed = wall_seconds() - start;
        if (first < 0) first = elapsed;
        state.SetIterationTime(elapsed);
        if (sound && saver.sound_graph() == nullptr) state.SkipWithError("no sound graph");
        saver.shut_down();
    }
    state.counters["first_ms"] = 1000.0 * first;
    ::unsetenv("VISTALOOM_AUDIO_SINK");
}
BENCHMARK(BM_StartUpToFirstFrame)
    ->ArgName("sound")
    ->Arg(0)
    ->Arg(1)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

void BM_PlaybackCpu(benchmark::State& state)
{
    const std::filesystem::path file = RAIN_LOOP_FILE;
    const bool launcher = state.range(0) != 0;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double start = wall_seconds();
        if (launcher) {
            const std::string uri = "uri=file://" + file.string();
            const char* argv[] = {"gst-launch-1.0", "-q", "playbin", uri.c_str(), "audio-sink=autoaudiosink", "flags=2", nullptr};
            pid_t pid = 0;
            if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
                state.SkipWithError("gst-launch-1.0 is not installed");
                break;
            }
            int status = 0;
            rusage usage{};
            wait4(pid, &status, 0, &usage);
            cpu += cpu_seconds(usage);
        } else {
            auto graph = audio::SoundGraph::create({});
            if (!graph) {
                state.SkipWithError("no sound graph");
                break;
            }
            rusage before{}, after{};
            getrusage(RUSAGE_SELF, &before);
            (void)graph->play_file(file);
            while (graph->fetch_event(std::chrono::milliseconds(100)) == audio::no_event) {}
            getrusage(RUSAGE_SELF, &after);
            cpu += cpu_seconds(after) - cpu_seconds(before);
        }
        wall += wall_seconds() - start;
    }
    state.counters["cpu_ms_per_s"] = wall > 0 ? 1000.0 * cpu / wall : 0.0;
}
BENCHMARK(BM_PlaybackCpu)->ArgName("mode")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
