// Frame pacing of the embedded scene at 1920 x 1080, headless: every slide change with the
// frames around it, and each slide's frame rate once it has settled. Arg 0 draws at full
// resolution as the saver always did; arg 1 lets the shell's adaptive resolution
// (shell/adaptive_resolution.h) lower the scale while frames run late, as the saver does on a
// software renderer. The two are each other's baseline. One iteration plays the whole cycle.
//
// Counters: frames drawn; median, 90th percentile and worst frame (ms of advance, draw,
// present and finish); a histogram of frame times; `worst_change_ratio`, the slowest frame
// within two frames of a slide change over the median of its own slide's frames around that
// change (half a second before it for the slide going out, three seconds after it for the one
// coming in; the goal is at most 1.5), and `changeNN_ratio` the same for the change to slide
// NN; `share_late_at_change`, the share of those frames (five at each change) over 1.5 times
// their median, beside `share_late_settled`, the same share of the settled frames 1.5 s to 3 s
// after each change (where a late frame has nothing to do with the change: on a processor
// shared with the renderer's threads, the scheduler makes some frames late wherever they are);
// `worst_change_ratio_pooled`, the same over the median of all those frames together (as
// measured before: it counts a heavy slide's last frames, on time, against a light one's);
// `worst_change_shown_ratio`, the same for how long the saver's loop shows each of those frames
// (a frame's time plus the loop's sleep, as for `slideNN_fps`), which is what a viewer sees;
// `resets`, the scale changes in the measured cycle (each makes the layer's screen-sized
// targets anew: a late frame); `slideNN_fps`, the rate the saver's loop gives each slide once settled
// (its idle sleep on top of the frame: 30 ms at full resolution, what is left of 30 ms when
// pacing); `lowest_fps`. With `warmed` set a whole cycle plays first, unmeasured: the first
// cycle has what the driver compiles on first use (a shader variant for each new combination
// of state), every later cycle does not, and the adaptive resolution knows the scale each slide
// ended at. A reset to another scale counts in the time of the frame it comes before.
// Headless frames are not scaled up to a window: the upscale a saver's
// present adds (a filtered blit) is not in these times.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "app/scene_record.h"
#include "gfx/device.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"
#include "resources/current.h"
#if __has_include("shell/adaptive_resolution.h")
#include "shell/adaptive_resolution.h"
#define VISTALOOM_HAS_ADAPTIVE 1
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t width = 1920, height = 1080;
constexpr float step = 1.0f / 30.0f;

struct Player {
    std::unique_ptr<gfx::Device> device;
    app::SceneRecord record;
    gfx::PresentParameters present;

    Player()
    {
        present.back_buffer_width = width;
        present.back_buffer_height = height;
        (void)gfx::Device::create_headless(present, device);
        record.load(*device, scene::embedded_document(), 2);
        record.select(*device);
    }
    ~Player()
    {
        record = app::SceneRecord();
        resources::set_current_device(nullptr);
        resources::set_current_resource_manager(nullptr);
    }
    // One frame at show time `t`; its wall time in seconds.
    double frame(float t)
    {
        const auto start = Clock::now();
        record.render(*device, t);
        (void)device->present();
        glFinish();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The shell's reset to another back-buffer size; its wall time in seconds.
    double rescale(float scale)
    {
        const auto start = Clock::now();
        record.release_device_objects();
        gfx::PresentParameters p = present;
        p.back_buffer_width = static_cast<std::uint32_t>(static_cast<float>(width) * scale + 0.5f);
        p.back_buffer_height = static_cast<std::uint32_t>(static_cast<float>(height) * scale + 0.5f);
        (void)device->reset(p);
        record.restore_device_objects();
        glFinish();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

[[maybe_unused]] float since(Clock::time_point start) { return std::chrono::duration<float>(Clock::now() - start).count(); }

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_EmbeddedSceneFramePacing(benchmark::State& state)
{
    const bool adaptive_on = state.range(0) != 0;
    const bool warmed = state.range(1) != 0;
#ifndef VISTALOOM_HAS_ADAPTIVE
    if (adaptive_on) {
        state.SkipWithError("this build has no adaptive resolution");
        return;
    }
#endif
    for (auto _ : state) {
        Player player;
        const auto& slides = player.record.show()->slides();
#ifdef VISTALOOM_HAS_ADAPTIVE
        shell::AdaptiveResolution adaptive(adaptive_on);
#endif
        const auto wall_start = Clock::now();
        std::vector<double> all;
        double worst_ratio = 0;
        double worst_pooled_ratio = 0;
        double worst_shown_ratio = 0;
        // How long the saver's loop shows a frame that took `seconds` to make: a full 30 ms sleep
        // before every frame, or what is left of it after the frame before when pacing.
        const auto shown = [adaptive_on](double seconds) { return adaptive_on ? std::max(0.030, seconds + 0.001) : seconds + 0.030; };
        double lowest_fps = 1e9;
        float t = 0;
        double reset_seconds = 0;  // a reset after the last frame, not yet counted
        int resets = 0;
        // Frames over 1.5 times their slide's median: within two frames of a change, and in the
        // settled frames of the slide coming in (1.5 s to 3 s after it), as a baseline.
        struct Share {
            int over = 0, all = 0;
            void add(bool late) { over += late ? 1 : 0, ++all; }
            [[nodiscard]] double value() const { return all != 0 ? static_cast<double>(over) / all : 0.0; }
        } late_at_change, late_settled;
        // Show time of each slide's start: the first slide starts fully faded in.
        float change = slides.empty() ? 0.0f : -static_cast<float>(slides[0]->fade_in.value());
        // A warmed run plays the same frames of a whole cycle first, unmeasured: what the
        // driver compiles on first use is then done, as in every cycle after a saver's first.
        const std::size_t first_measured = warmed ? slides.size() : 0;
        for (std::size_t k = 0; k < first_measured + slides.size(); ++k) {
            const std::size_t i = k % slides.size();
            const bool measured = k >= first_measured;
            const auto& slide = *slides[i];
            const float cycle = static_cast<float>(slide.cycle_seconds());
            // From half a second before the change to three seconds after it.
            std::vector<double> around;  // frames within the window, in order
            std::size_t change_frame = 0;
            std::vector<double> settled;  // 1.5 s to 3 s after the change
            bool window_started = false;
            for (; t < change + 3.0f; t += step) {
                if (t < change - 0.5f) {
                    player.record.advance(t);  // between windows: the show moves on, nothing drawn
                    continue;
                }
                // The steps between windows put the next slide's pictures up, and the last of
                // them has the worker give memory back, which in a saver is seconds before the
                // change: it gets its moment here, not in the window's frames.
                if (!std::exchange(window_started, true)) std::this_thread::sleep_for(std::chrono::milliseconds(250));
                // A reset to another scale is part of the frame it comes before: the shell's
                // at a slide drawn before (the scale that slide ended at), and the one the
                // frame before asked for.
                double seconds = reset_seconds;
#ifdef VISTALOOM_HAS_ADAPTIVE
                if (adaptive.enter_part(player.record.show()->index_at(t), since(wall_start))) {
                    seconds += player.rescale(adaptive.scale());
                    resets += measured ? 1 : 0;
                }
#endif
                seconds += player.frame(t);
                reset_seconds = 0;
#ifdef VISTALOOM_HAS_ADAPTIVE
                const auto& show = *player.record.show();
                const bool part_ending = show.index_at(t + adaptive.end_quiet()) != show.index_at(t);
                if (adaptive.frame(since(wall_start), static_cast<float>(seconds), part_ending)) {
                    reset_seconds = player.rescale(adaptive.scale());
                    resets += measured ? 1 : 0;
                }
#endif
                if (!measured) continue;
                if (player.record.show()->current_index() == static_cast<int>(i) && change_frame == 0 && i != 0)
                    change_frame = around.size();
                around.push_back(seconds);
                all.push_back(seconds);
                if (t > change + 1.5f) settled.push_back(seconds);
            }
            // The rest of the slide passes without drawing, in moments where a saver has
            // seconds: the picture worker, which the slide set decoding the next one's
            // pictures, gets its time here, not during the next change.
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (!measured) {
                change += cycle;
                continue;
            }
            if (i != 0 && change_frame != 0) {
                // A frame before the change is the slide going out, and is measured against
                // that slide's frames; from the change on, against the slide coming in.
                const double median_before = percentile({around.begin(), around.begin() + static_cast<std::ptrdiff_t>(change_frame)}, 0.5);
                const double median_after = percentile({around.begin() + static_cast<std::ptrdiff_t>(change_frame), around.end()}, 0.5);
                const double median = percentile(around, 0.5);
                double ratio = 0, pooled = 0;
                for (std::size_t f = change_frame >= 2 ? change_frame - 2 : 0; f < std::min(around.size(), change_frame + 3); ++f) {
                    const double median_own = f < change_frame ? median_before : median_after;
                    ratio = std::max(ratio, around[f] / median_own);
                    pooled = std::max(pooled, around[f] / median);
                    late_at_change.add(around[f] / median_own > 1.5);
                    worst_shown_ratio = std::max(worst_shown_ratio, shown(around[f]) / shown(median_own));
                }
                for (const double seconds : settled) late_settled.add(seconds / median_after > 1.5);
                worst_ratio = std::max(worst_ratio, ratio);
                worst_pooled_ratio = std::max(worst_pooled_ratio, pooled);
                char name[32];
                std::snprintf(name, sizeof name, "change%02zu_ratio", i);
                state.counters[name] = ratio;
            }
            const double fps = 1.0 / shown(percentile(settled, 0.5));
            char name[32];
            std::snprintf(name, sizeof name, "slide%02zu_fps", i);
            state.counters[name] = fps;
            lowest_fps = std::min(lowest_fps, fps);
            change += cycle;
        }
        state.counters["frames"] = static_cast<double>(all.size());
        state.counters["median_ms"] = percentile(all, 0.5) * 1000;
        state.counters["p90_ms"] = percentile(all, 0.9) * 1000;
        state.counters["worst_ms"] = percentile(all, 1.0) * 1000;
        state.counters["worst_change_ratio"] = worst_ratio;
        state.counters["worst_change_ratio_pooled"] = worst_pooled_ratio;
        state.counters["worst_change_shown_ratio"] = worst_shown_ratio;
        state.counters["lowest_fps"] = lowest_fps;
        state.counters["resets"] = resets;
        state.counters["share_late_at_change"] = late_at_change.value();
        state.counters["share_late_settled"] = late_settled.value();
        for (const double limit : {20.0, 40.0, 60.0, 100.0}) {
            const auto n = std::count_if(all.begin(), all.end(), [&](double s) { return s * 1000 <= limit; });
            char name[32];
            std::snprintf(name, sizeof name, "frames_le_%03.0fms", limit);
            state.counters[name] = static_cast<double>(n);
        }
        state.counters["frames_gt_100ms"] = static_cast<double>(std::count_if(all.begin(), all.end(), [](double s) { return s > 0.1; }));
    }
}
BENCHMARK(BM_EmbeddedSceneFramePacing)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"adaptive", "warmed"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
