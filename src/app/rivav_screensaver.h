// app/rivav_screensaver.h: CRivavScreensaver, the application: the scene player on the shell.
//
// What it does: fills the shell's hooks with the player. Every unit (monitor) gets its own
// scene record, which loads its own copy of the document (the embedded one, or the file given
// with --document, which may be a Windows saver whose resources then serve the document's
// module keys) on that unit's device the first time the unit's objects are restored, and
// restores it after a device reset. Once every unit has read its copy, the saver lets go of the
// file's bytes (a scene keeps what it read, so a large document is not held twice). Selecting a
// unit makes its device, resource manager and scene the current ones. Every unit plays its copy
// on the shell's one clock, so all show the same slide at the same moment. A document that
// cannot be loaded puts the saver into its error display with "Could not load required
// media."; the file and the reason go to stderr.
// The picture position comes from the "PicPos" setting (default 2, fill), read once per process.
// Sound: full screen and in the test window (a host's window only when it fills a monitor, so
// not in XScreenSaver's preview pane) the process has one sound graph (audio/sound_graph.h);
// each scene writes its sound files to the private folder when it loads, and the last scene
// loaded plays its list (app/sound_playlist.h). The graph tells of a file's end through a
// Media event on the main loop, where HandleMediaEvent takes it. The output is the desktop's,
// or the element VISTALOOM_AUDIO_SINK names (tests use "fakesink"; "none" makes no graph at
// all, so nothing is extracted or decoded); "--mute" and "--volume N"
// on the command line override the stored sound settings for this run. The graph plays on
// across device resets and stops when the units go (shutdown, or the error display); the
// private folder goes at shutdown.
// Configuration mode shows the settings dialog (app/settings_dialog_view.h).
// Depends on shell/d3d_screensaver.h, app/scene_record.h, scene, audio.
// Threading: the shell's thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/scene_record.h"
#include "app/sound_playlist.h"
#include "audio/sound_graph.h"
#include "shell/d3d_screensaver.h"
#include "resources/scene_file.h"

namespace app {

class CRivavScreensaver final : public shell::CD3DScreensaver {
public:
    static constexpr std::size_t scene_slots = 10;         // one more than the shell's most units
    static constexpr std::uint32_t website_string = 1001;  // the product's web address

    explicit CRivavScreensaver(shell::ShellPlatform platform);
    ~CRivavScreensaver() override;

    platform::Result StartUp(const shell::LaunchOptions& options) override;
    platform::Result ShowSettingsDialog() override;
    platform::Result RunExtraMode(std::uint64_t parent) override;
    platform::Result LoadSettings() override;
    void SelectUnit(std::uint32_t index) override;
    platform::Result AcceptDevice(const gfx::Caps& caps, std::uint32_t behaviour, gfx::Format format) override;
    platform::Result RestoreUnitObjects() override;
    platform::Result AdvanceFrame() override;
    int ScenePartAt(float time) override;  // the slide every unit shows then
    platform::Result RenderUnit() override;
    platform::Result ReleaseUnitObjects() override;
    platform::Result DestroyUnitObjects() override;
    platform::Result ShutDownScene() override;
    void HandleMediaEvent(std::int32_t code) override;

    [[nodiscard]] const SceneRecord& scene(std::size_t index) const { return scenes_[index]; }
    [[nodiscard]] const SceneRecord* current_scene() const { return current_scene_; }
    // The sound graph (full-screen and test mode), and the scene whose list plays.
    [[nodiscard]] const audio::SoundGraph* sound_graph() const { return sound_graph_.get(); }
    [[nodiscard]] const SceneRecord* sound_scene() const { return sound_scene_; }
    [[nodiscard]] const SoundPlaylist& playlist() const { return playlist_; }

private:
    // The picture position, read from "PicPos" on first use; 2 when absent.
    std::int32_t picture_position();
    // The document to play: the --document file (read with the platform's limits, and again
    // only if a unit loads after the file was let go of) or the embedded resource. Throws
    // platform::FileError naming the file when it cannot be used.
    const resources::SceneFile& scene_file();
    // The volume and mute to play at: the stored ones, unless the command line said otherwise.
    SoundSettings current_sound_settings();
    // Puts the saver into its media error and says `message` (which file, and why) once on stderr.
    void report_media_error(const std::string& message);

    std::array<SceneRecord, scene_slots> scenes_;
    SceneRecord* current_scene_ = nullptr;
    std::unique_ptr<audio::SoundGraph> sound_graph_;  // before the playlist, which points at it
    SoundPlaylist playlist_{nullptr, {}};
    SceneRecord* sound_scene_ = nullptr;           // the scene whose list plays
    std::uint64_t dialog_parent_ = 0;              // /c:ID, the window the dialog belongs to
    std::optional<std::int32_t> volume_override_;  // --volume
    bool mute_override_ = false;                   // --mute
    std::optional<std::int32_t> picture_position_;
    std::optional<resources::SceneFile> scene_file_;  // until every unit has read it
    bool media_error_reported_ = false;
    bool pictures_reported_ = false;
};

}  // namespace app
