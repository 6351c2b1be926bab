// vlx bench: frame times of a document, update and draw apart, beside a raw picture draw.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "command.h"
#include "document_file.h"
#include "player.h"
#include "scene/ds_slide_show_light.h"

namespace vlx {
namespace {

// Printed for the command's usage, so the defaults and limits quoted here have to be kept in step
// by hand with the parsing in run.
constexpr std::string_view help = R"(usage: vlx bench [DOC] [--size WxH] [--frames N] [--picture-position 0|1|2]

Plays DOC (the embedded document when left out) headless at WxH (1920x1080 unless given) for
N frames (300) at 30 frames per second of show time and reports the median time of the
slide show's update, of its draw, and of a whole frame (update, draw and waiting for the
picture to be finished), beside a raw full-screen draw of the same picture in the same run,
and the CPU time per frame spent outside the graphics driver's wait.
)";

using Clock = std::chrono::steady_clock;

// Takes the vector by value because nth_element reorders it. For an even count the upper of the
// two middle values is returned, not their mean: of 1, 2, 3, 4 it picks index 2, which is 3.
double median(std::vector<double> v)
{
    // run relies on this 0: when no raw picture was drawn, the baseline's median is 0 and the
    // ratio is left out.
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// CPU time used by the whole process, over its threads, in milliseconds. A single value means
// little; run subtracts two of them.
double cpu_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

int run(std::span<char* const> raw)
{
    const Arguments args(raw, {"--size", "--frames", "--picture-position"});
    if (args.positional().size() > 1) throw UsageError("expected at most one document");
    const Size size = parse_size(args.value("--size").value_or("1920x1080"));
    const long frames = parse_integer(args.value("--frames").value_or("300"), "--frames", 10, 1000000);
    const auto position =
        static_cast<std::int32_t>(parse_integer(args.value("--picture-position").value_or("2"), "--picture-position", 0, 2));
    // An empty string stands for the embedded document, both for scene_file and for document_name.
    const std::string doc = args.positional().empty() ? std::string() : args.positional()[0];
    const resources::SceneFile file = scene_file(doc);

    Clock::time_point load_start = Clock::now();
    // The timed span covers building the player; reading the file has already happened in
    // scene_file.
    Player player(file.document(), document_name(doc), size.width, size.height, position, file.sources());
    const double load_ms = ms_since(load_start);
    gfx::Device& device = player.device();
    app::SceneRecord& record = player.record();
    record.select(device);
    DS_SlideShow_Light& show = *record.show();
    if (show.slides().empty()) warn_no_slides(document_name(doc));

    std::vector<double> update, draw, whole, raw_draw, cpu;
    for (long i = 0; i < frames; ++i) {
        // Show time comes from the frame number, not from the clock, so a slow machine plays the
        // same moments as a fast one: frame 45 is at 1.5 seconds.
        const float t = static_cast<float>(i) / 30.0f;
        const double cpu_start = cpu_ms();
        Clock::time_point start = Clock::now();
        show.advance(t);
        update.push_back(ms_since(start));
        Clock::time_point draw_start = Clock::now();
        if (device.begin_scene().succeeded()) {
            show.draw();
            (void)device.end_scene();
        }
        draw.push_back(ms_since(draw_start));
        // Sampled before present and finish, so that the wait for the picture stays out of the CPU
        // figure.
        cpu.push_back(cpu_ms() - cpu_start);
        (void)device.present();  // a headless device is never lost
        // Waits until the picture is finished. Without it the whole-frame time would cover little
        // more than handing over the drawing commands.
        device.finish();
        whole.push_back(ms_since(start));
    }
    // The baseline: the same picture drawn once over the whole target, nothing else.
    const auto& slide = show.current_slide();
    // Uses the slide that is current after the last advance. The slide, its layer or its texture
    // may be missing; then raw_draw stays empty.
    if (slide && slide->layer && slide->layer->full_screen_quad().picture.texture) {
        stage::TexturedScreenQuad quad;
        const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
        // Corners run top left, top right, bottom left, bottom right, in target pixels, with
        // picture coordinates from 0 to 1 and opaque white as the colour.
        quad.vertices = {{{0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                          {w, 0, 0, 1, 0xFFFFFFFF, 1, 0},
                          {0, h, 0, 1, 0xFFFFFFFF, 0, 1},
                          {w, h, 0, 1, 0xFFFFFFFF, 1, 1}}};
        // A borrowed pointer: the slide's picture has to stay loaded during the loop below, which
        // never advances the show.
        quad.texture = slide->layer->full_screen_quad().picture.texture.get();
        for (long i = 0; i < frames; ++i) {
            Clock::time_point start = Clock::now();
            if (device.begin_scene().succeeded()) {
                slide->layer->draw_textured_screen_quad(quad);
                (void)device.end_scene();
            }
            (void)device.present();
            // The same wait as in the show's loop, so that both medians measure finished frames
            // and can be divided.
            device.finish();
            raw_draw.push_back(ms_since(start));
        }
    }
    const double frame = median(whole), base = median(raw_draw);
    std::printf("document load        %8.3f ms\n", load_ms);
    std::printf("update (median)      %8.3f ms\n", median(update));
    std::printf("draw (median)        %8.3f ms\n", median(draw));
    std::printf("frame (median)       %8.3f ms\n", frame);
    std::printf("raw picture (median) %8.3f ms\n", base);
    if (base > 0) std::printf("frame / raw          %8.2f x\n", frame / base);
    std::printf("CPU per frame        %8.3f ms (update + draw submission)\n", median(cpu));
    return 0;
}

}  // namespace

// The extern declaration in command.h gives this const object external linkage; without that
// include it would be private to this file and the link would fail.
const Command bench_command{"bench", "frame times of a document, update and draw apart", help, run};

}  // namespace vlx
