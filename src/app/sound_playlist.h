// app/sound_playlist.h: SoundPlaylist, the document's sound files played one after another.
//
// What it does: writes each embedded sound file of a scene into the process's private folder
// (platform/private_folder.h) under a name it makes itself ("scene<slot>-sound<index>"; the
// document's own path and name never reach the file system), then plays the files in order
// through the sound graph, starting over after the last, so one file loops. Before each file
// starts the volume and mute settings are read again (a change in the settings dialog takes
// effect with the next file). A file the graph cannot play is skipped (said on stderr under
// VISTALOOM_VERBOSE=1) and the next one starts; when every file of the list failed in a row
// the playlist stops and the saver goes on silently.
// What it does not do: own the graph, choose which scene's list plays (the application passes
// the scene whose turn it is).
//
// Depends on audio/sound_graph.h, platform/private_folder.h, scene/ds_audio_file.h.
// Threading: main thread only; events reach it through the main loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "platform/private_folder.h"

class DS_AudioFile;

namespace audio {
class SoundGraph;
}

namespace app {

struct SoundTrack {
    std::string name;            // the document's display name, for messages
    std::filesystem::path file;  // the extracted copy; empty when there is nothing to play
};

// One scene's list and where it stands.
struct SoundTracks {
    std::vector<SoundTrack> tracks;
    std::size_t position = 0;           // the next track to start
    std::size_t failures_in_a_row = 0;  // tracks that could not be played since the last good one
};

class SoundPlaylist {
public:
    // `graph` may be null (preview, configuration, no GStreamer): nothing plays, nothing is
    // written. `settings` reads the current volume and mute.
    SoundPlaylist(audio::SoundGraph* graph, std::function<SoundSettings()> settings);

    // Writes the files that carry bytes as "<prefix>-sound<index>" and returns the list.
    // The embedded bytes of each written file are dropped (the copy on disk replaces them).
    [[nodiscard]] SoundTracks extract(std::vector<std::shared_ptr<DS_AudioFile>>& files, const std::string& prefix);

    // Starts the track at the list's position, with the current volume, and steps on (wrapping
    // after the last). Tracks without a file are passed over.
    void play_next(SoundTracks& list);

    // One event of the graph: completion starts the next track; a track that could not be
    // played is reported and skipped. Other codes are ignored.
    void handle_event(std::int32_t code, SoundTracks& list);

    // Stops playback for good (shutdown); later calls play nothing.
    void stop();

    // The private folder, once something was written.
    [[nodiscard]] const platform::PrivateFolder* folder() const { return folder_ ? &*folder_ : nullptr; }

private:
    audio::SoundGraph* graph_;
    std::function<SoundSettings()> settings_;
    std::optional<platform::PrivateFolder> folder_;
    bool folder_failed_ = false;
};

}  // namespace app
