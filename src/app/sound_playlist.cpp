/*
 * Turns embedded sounds into files on disk and feeds them one at a time to the sound graph.
 * extract builds a list, play_next starts a track from it, and the graph's events come back
 * through handle_event, which calls play_next again. The place in the list and the failure count
 * live in the caller's SoundTracks, so the same list has to be passed each time.
 */
#include "app/sound_playlist.h"

#include <algorithm>

#include "audio/sound_graph.h"
#include "document/ds_string.h"
#include "core/diagnostics.h"
#include "scene/ds_audio_file.h"

namespace app {

namespace {

std::string display_name(const DS_AudioFile& file, std::size_t index)
{
    const std::string name = document::to_utf8(file.name);
    return name.empty() ? "#" + std::to_string(index) : name;
}

// Tracks that have a file to play.
std::size_t playable(const SoundTracks& list)
{
    return static_cast<std::size_t>(
        std::count_if(list.tracks.begin(), list.tracks.end(), [](const SoundTrack& t) { return !t.file.empty(); }));
}

}  // namespace

SoundPlaylist::SoundPlaylist(audio::SoundGraph* graph, std::function<SoundSettings()> settings)
    : graph_(graph), settings_(std::move(settings))
{
}

SoundTracks SoundPlaylist::extract(std::vector<std::shared_ptr<DS_AudioFile>>& files, const std::string& prefix)
{
    SoundTracks list;
    if (graph_ == nullptr) return list;
    for (std::size_t i = 0; i < files.size(); ++i) {
        DS_AudioFile& file = *files[i];
        SoundTrack track{display_name(file, i), {}};
        if (!file.contents.empty()) {
            std::string why;
            // The folder is made when the first file with bytes turns up. A failure is remembered,
            // so it is reported once and not tried again for each later file.
            if (!folder_ && !folder_failed_) {
                folder_ = platform::PrivateFolder::create("vistaloom-sound", &why);
                folder_failed_ = !folder_;
                if (!folder_) core::report_media_problem("sound files", why);
            }
            if (folder_) {
                if (auto written = folder_->write(prefix + "-sound" + std::to_string(i), file.contents, &why)) {
                    track.file = std::move(*written);
                    // Swapping with an empty vector gives the memory back; clear() would keep the
                    // capacity.
                    std::vector<std::byte>().swap(file.contents);
                } else {
                    core::report_media_problem("sound '" + track.name + "'", why);
                }
            }
        }
        // Added even when nothing was written, so a track's index stays that of its file.
        list.tracks.push_back(std::move(track));
    }
    return list;
}

void SoundPlaylist::play_next(SoundTracks& list)
{
    if (graph_ == nullptr || list.tracks.empty()) return;
    // At most one pass over the list: a list of tracks without files plays nothing.
    for (std::size_t tries = 0; tries < list.tracks.size(); ++tries) {
        if (list.position >= list.tracks.size()) list.position = 0;
        // The position steps on before the track starts, which is why handle_event looks one place
        // back for the track that failed.
        const SoundTrack& track = list.tracks[list.position++];
        if (list.position >= list.tracks.size()) list.position = 0;
        if (track.file.empty()) continue;
        graph_->set_level(sound_level(settings_ ? settings_() : SoundSettings{}));
        if (graph_->play_file(track.file)) return;
        // Refused at once: the same as failing while opening.
        core::report_media_problem("sound '" + track.name + "'", "GStreamer cannot start it");
        // Counts refusals together with failures reported by events; only a completed track sets
        // the count back to 0.
        if (++list.failures_in_a_row >= playable(list)) return;
    }
}

void SoundPlaylist::handle_event(std::int32_t code, SoundTracks& list)
{
    if (graph_ == nullptr) return;
    if (code == audio::event_complete) {
        list.failures_in_a_row = 0;
        play_next(list);
    } else if (code == audio::event_error_abort) {
        // One place back, with wrapping: of 3 tracks, position 0 gives (0 + 3 - 1) % 3 = 2, the
        // last. The max keeps an empty list from dividing by zero, and the name is then "?".
        const std::size_t failed = (list.position + list.tracks.size() - 1) % std::max<std::size_t>(list.tracks.size(), 1);
        const std::string name = failed < list.tracks.size() ? list.tracks[failed].name : std::string("?");
        core::report_media_problem("sound '" + name + "' is skipped", graph_->error_text());
        graph_->stop();
        if (++list.failures_in_a_row >= playable(list)) return;  // nothing here plays: silence
        play_next(list);
    }
}

void SoundPlaylist::stop()
{
    if (graph_ != nullptr) graph_->stop();
    // With the pointer gone, an event that arrives late cannot start another track.
    graph_ = nullptr;
}

}  // namespace app
