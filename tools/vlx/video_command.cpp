// vlx video: a WebM preview of a document, with its sound.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "audio/pcm_decoder.h"
#include "audio/video_encoder.h"
#include "command.h"
#include "document_file.h"
#include "platform/file_io.h"
#include "platform/private_folder.h"
#include "player.h"
#include "progress.h"
#include "scene/ds_audio_file.h"
#include "scene/ds_slide_show_light.h"
#include "slide_times.h"

namespace vlx {
namespace {

constexpr std::string_view help = R"(usage: vlx video [DOC] -o OUT.webm [--from S --to S] [--size WxH] [--fps N]
                 [--seconds-per-slide S] [--picture-position 0|1|2]

Plays DOC (the embedded document when left out) headless, as the saver would, and writes a
WebM video (VP8, with the document's sound as Vorbis when it carries any) of WxH (640x360
unless given) at N frames a second (25). With --from and --to it is that stretch of the show;
without them it is a tour: S seconds (3) from the middle of every slide, one after the other.
The picture position is 0 stretch, 1 fit or 2 fill (the saver's default). On a terminal, the
render shows its progress.

OUT is replaced only once it is wholly written; a document that cannot be loaded, or a machine
without GStreamer's VP8 encoder and WebM muxer, ends with a message and exit code 1.
)";

// The longest sound any preview takes from one file: a document's loop is seconds long, and a
// hostile one must not make the tool decode hours.
constexpr double max_sound_seconds = 600;

// Seconds on the document's clock. `to` itself is not rendered: from 1 to 2 at 25 frames a second
// gives 25 frames, the last at 1.96.
struct Stretch {
    double from = 0, to = 0;
};

// The document's sound, its files one after the other as the saver's playlist plays them;
// empty when it has none that decodes.
audio::PcmSound playlist_sound(const DS_SlideShow_Light& show)
{
    // Trouble with the sound never stops the video: each failure prints a warning, and an empty
    // result makes run() ask the encoder for no sound.
    audio::PcmSound all;
    if (show.sound_files().empty()) return all;
    std::string why;
    // decode_pcm() takes a path, so each embedded sound is first written into this folder, which
    // has to exist until the last one is decoded.
    auto folder = platform::PrivateFolder::create("vlx-video", &why);
    if (!folder) {
        std::fprintf(stderr, "vlx: warning: the video has no sound: %s\n", why.c_str());
        return all;
    }
    for (std::size_t i = 0; i < show.sound_files().size(); ++i) {
        const DS_AudioFile& file = *show.sound_files()[i];
        if (file.contents.empty()) continue;
        const auto path = folder->write("sound" + std::to_string(i), file.contents, &why);
        // A failed write gives an empty sound, so it ends in the same warning as a failed decode,
        // with `why` set by whichever step failed.
        audio::PcmSound sound = path ? audio::decode_pcm(*path, max_sound_seconds, &why) : audio::PcmSound{};
        if (sound.samples.empty()) {
            std::fprintf(stderr, "vlx: warning: sound '%s' is left out: %s\n", document::to_utf8(file.name).c_str(), why.c_str());
            continue;
        }
        all.samples.insert(all.samples.end(), sound.samples.begin(), sound.samples.end());
    }
    return all;
}

int run(std::span<char* const> raw)
{
    const Arguments args(raw, {"-o", "--from", "--to", "--size", "--fps", "--seconds-per-slide", "--picture-position"});
    if (args.positional().size() > 1) throw UsageError("expected at most one document");
    const auto out = args.value("-o");
    if (!out) throw UsageError("-o is required");
    const auto from = args.value("--from"), to = args.value("--to");
    if (from.has_value() != to.has_value()) throw UsageError("--from and --to go together");
    const Size size = parse_size(args.value("--size").value_or("640x360"));
    if (size.width % 2 != 0 || size.height % 2 != 0) throw UsageError("--size must be even in both directions for VP8");
    const int fps = static_cast<int>(parse_integer(args.value("--fps").value_or("25"), "--fps", 1, 120));
    const double per_slide =
        static_cast<double>(parse_integer(args.value("--seconds-per-slide").value_or("3"), "--seconds-per-slide", 1, 3600));
    const auto position =
        static_cast<std::int32_t>(parse_integer(args.value("--picture-position").value_or("2"), "--picture-position", 0, 2));

    const std::string doc = args.positional().empty() ? std::string() : args.positional()[0];
    const resources::SceneFile file = scene_file(doc);
    Player player(file.document(), document_name(doc), size.width, size.height, position, file.sources());
    const DS_SlideShow_Light& show = *player.record().show();

    std::vector<Stretch> stretches;
    if (from) {
        // parse_times() takes a comma list, so the two ends are joined: 5 and 8 become "5,8" and
        // come back as ends[0] and ends[1].
        const std::vector<double> ends = parse_times(*from + "," + *to);
        if (ends[1] <= ends[0]) throw UsageError("--to must come after --from");
        stretches.push_back({ends[0], ends[1]});
    } else {
        for (const SlideTimes& slide : slide_times(show)) {
            // The stretch is centred on the slide's middle: 12 with 3 seconds gives 10.5 to 13.5.
            // Near the start of the show it is shifted instead of shortened: a middle of 1 gives 0
            // to 3.
            const double start = std::max(slide.middle() - per_slide / 2, 0.0);
            stretches.push_back({start, start + per_slide});
        }
        if (stretches.empty()) {
            warn_no_slides(document_name(doc));
            stretches.push_back({0, per_slide});
        }
    }

    // Decoded before the encoder is made, because create() must be told whether there will be
    // sound.
    const audio::PcmSound sound = playlist_sound(show);
    std::string why;
    auto encoder = audio::VideoEncoder::create(size.width, size.height, fps, !sound.samples.empty(), &why);
    if (!encoder) throw std::runtime_error("cannot make a video: " + why);

    std::size_t total_frames = 0;
    // A part frame counts as a whole one: 0.5 seconds at 25 frames a second is 12.5, so 13. The
    // render loop repeats this formula, and the two must agree for the progress to end at its
    // total.
    for (const Stretch& s : stretches) total_frames += static_cast<std::size_t>(std::ceil((s.to - s.from) * fps));
    Progress progress("vlx video", static_cast<double>(total_frames), "frames");
    std::size_t written = 0;
    std::size_t sound_at = 0;  // samples of the looping playlist already in the video
    std::vector<std::int16_t> slice;
    for (const Stretch& s : stretches) {
        const auto frames = static_cast<std::size_t>(std::ceil((s.to - s.from) * fps));
        for (std::size_t k = 0; k < frames; ++k) {
            // The time is worked out from k rather than by adding 1 / fps each round, so rounding
            // errors do not build up over a long stretch.
            player.play_to(s.from + static_cast<double>(k) / fps, fps, {});
            if (!encoder->push_frame(player.read_frame().rgba8())) throw std::runtime_error("the video encoder refused a frame");
            if (!sound.samples.empty()) {
                // The playlist loops under the video, as the saver plays it, in step with it.
                const std::size_t wanted = (written + 1) * audio::pcm_rate / static_cast<std::size_t>(fps) * audio::pcm_channels;
                // `wanted` is the total due by the end of this frame, so the remainder of the
                // division is made up later. Were the rate 44100 with 2 channels at 24 frames a
                // second, it would be 3674 after one frame and 7350 after two. Dividing before
                // multiplying by the channels keeps it to whole groups of channels.
                slice.clear();
                // sound_at keeps growing across stretches, and the modulo wraps it into the
                // playlist, so the sound runs on through the cuts of a tour.
                for (; sound_at < wanted; sound_at += audio::pcm_channels)
                    for (int c = 0; c < audio::pcm_channels; ++c) slice.push_back(sound.samples[(sound_at + c) % sound.samples.size()]);
                (void)encoder->push_sound(slice);
            }
            // Counted up only after the sound is pushed, since `wanted` adds 1 for the current
            // frame itself.
            progress(static_cast<double>(++written));
        }
    }
    const std::vector<std::byte> video = encoder->finish(&why);
    if (video.empty()) throw std::runtime_error("cannot make a video: " + why);
    // OUT is first touched here, after the encoder has finished, so a render that fails earlier
    // leaves an existing file as it was.
    platform::write_file(*out, {video});
    std::printf("%s\n", out->c_str());
    return 0;
}

}  // namespace

const Command video_command{"video", "a WebM video preview of a document, with its sound", help, run};

}  // namespace vlx
