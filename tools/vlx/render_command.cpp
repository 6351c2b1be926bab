// vlx render: frames of a document, played headless, as PNG files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "command.h"
#include "document_file.h"
#include "player.h"
#include "png_file.h"
#include "progress.h"
#include "scene/ds_slide_show_light.h"

namespace vlx {
namespace {

constexpr std::string_view help = R"(usage: vlx render [DOC] --at SECONDS[,SECONDS...] --size WxH -o OUT.png
                  [--picture-position 0|1|2] [--fps N]

Plays DOC (the embedded document when DOC is left out) headless from time 0 with a fixed
frame step of 1/N seconds (N = 30 unless --fps says otherwise), exactly as the saver would,
and writes the frame at each requested time. The steps before a requested time are played
without being drawn, so late times are quick; on a terminal, renders that take a while show
their progress on stderr. With several times, each file is named after OUT with the time
added: OUT-2.5s.png. The picture position is 0 stretch, 1 fit or 2 fill (the saver's
default).

OUT is replaced only once its frame is wholly written; an OUT that exists and is not a regular
file (a device, a FIFO, a directory) is refused, and a symbolic link is followed. A document
that cannot be loaded, or a frame that cannot be written, ends with a message and exit code 1.
)";

// With several times, 2.5 turns "out.png" into "out-2.5s.png", and a name without a dot, "out",
// into the same. A single time keeps the name as given, without adding an extension.
std::string frame_path(const std::string& out, double t, bool several)
{
    if (!several) return out;
    const auto dot = out.rfind('.');
    std::ostringstream name;
    name << (dot == std::string::npos ? out : out.substr(0, dot)) << '-' << t << 's'
         << (dot == std::string::npos ? ".png" : out.substr(dot));
    return name.str();
}

int run(std::span<char* const> raw)
{
    const Arguments args(raw, {"--at", "--size", "-o", "--picture-position", "--fps"});
    if (args.positional().size() > 1) throw UsageError("expected at most one document");
    const auto at = args.value("--at");
    const auto size_text = args.value("--size");
    const auto out = args.value("-o");
    if (!at || !size_text || !out) throw UsageError("--at, --size and -o are required");
    std::vector<double> times = parse_times(*at);
    const Size size = parse_size(*size_text);
    // The defaults go through the same parser as typed values, so they must be text within the
    // stated range.
    const auto position =
        static_cast<std::int32_t>(parse_integer(args.value("--picture-position").value_or("2"), "--picture-position", 0, 2));
    const auto fps = static_cast<double>(parse_integer(args.value("--fps").value_or("30"), "--fps", 1, 1000));

    const std::string doc = args.positional().empty() ? std::string() : args.positional()[0];
    const resources::SceneFile file = scene_file(doc);
    // One player serves all requested times, so the steps up to an earlier time are not played
    // again for a later one.
    Player player(file.document(), document_name(doc), size.width, size.height, position, file.sources());
    // Only a warning: the frames are still rendered and written.
    if (player.record().show()->slides().empty()) warn_no_slides(document_name(doc));

    // Indices are sorted rather than the times, because the player's clock only moves forward. For
    // --at 5,2 the order becomes 1, 0: it plays to 2, writes that frame, then goes on to 5. Played
    // as typed, the frame for 2 would be drawn from a scene already advanced to 5. Files are
    // therefore written, and their paths printed, in time order.
    std::vector<std::size_t> order(times.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return times[a] < times[b]; });
    for (std::size_t i : order) {
        {
            // The total is the show time itself, not the distance from the previous frame, because
            // play_to() reports show time: going from 2 to 5, the bar starts near 40%. The inner
            // block destroys the bar, and so clears its line, before the path is printed to what
            // may be the same terminal.
            Progress progress("vlx render", times[i], "s played");
            player.play_to(times[i], fps, [&progress](double t) { progress(t); });
        }
        // Must be read before the next play_to(), which draws over the back buffer.
        const gfx::PixelImage image = player.read_frame();
        const std::string path = frame_path(*out, times[i], times.size() > 1);
        write_png(path, image.width, image.height, image.rgba8());
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

}  // namespace

const Command render_command{"render", "play a document headless and write frames as PNG", help, run};

}  // namespace vlx
