// app/rivav_screensaver.h: CRivavScreensaver, the application: the scene player on the shell.
//
// What it does: fills the shell's hooks with the player. Every unit (monitor) gets its own
// scene record, which loads its own copy of the document (the embedded one, or the file given
// with --document) on that unit's device the first time the unit's objects are restored, and
// restores it after a device reset. Selecting a unit makes its device, resource manager and
// scene the current ones. Every unit plays its copy on the shell's one clock, so all show the
// same slide at the same moment. A document that cannot be loaded puts the saver into its
// error display with "Could not load required media."; the file and the reason go to stderr.
// The picture position comes from the "PicPos" setting (default 2, fill), read once per process.
// What it does not do yet: the configuration dialogs and sound (a message stands in for the
// dialog; sound files are kept for the playlist).
// Depends on shell/d3d_screensaver.h, app/scene_record.h, scene. Threading: the shell's thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/scene_record.h"
#include "shell/d3d_screensaver.h"

namespace app {

class CRivavScreensaver final : public shell::CD3DScreensaver {
public:
    static constexpr std::size_t scene_slots = 10;  // one more than the shell's most units

    explicit CRivavScreensaver(shell::ShellPlatform platform);
    ~CRivavScreensaver() override;

    platform::Result ShowSettingsDialog() override;
    platform::Result RunExtraMode(std::uint64_t parent) override;
    platform::Result LoadSettings() override;
    void SelectUnit(std::uint32_t index) override;
    platform::Result AcceptDevice(const gfx::Caps& caps, std::uint32_t behaviour, gfx::Format format) override;
    platform::Result RestoreUnitObjects() override;
    platform::Result AdvanceFrame() override;
    platform::Result RenderUnit() override;
    platform::Result ReleaseUnitObjects() override;
    platform::Result ShutDownScene() override;

    [[nodiscard]] const SceneRecord& scene(std::size_t index) const { return scenes_[index]; }
    [[nodiscard]] const SceneRecord* current_scene() const { return current_scene_; }

private:
    // The picture position, read from "PicPos" on first use; 2 when absent.
    std::int32_t picture_position();
    // The document's bytes: the --document file (read once, with the platform's limits) or the
    // embedded resource. Throws platform::FileError naming the file when it cannot be read.
    std::span<const std::byte> document_bytes();
    // Puts the saver into its media error and says `message` (which file, and why) once on stderr.
    void report_media_error(const std::string& message);

    std::array<SceneRecord, scene_slots> scenes_;
    SceneRecord* current_scene_ = nullptr;
    std::optional<std::int32_t> picture_position_;
    std::vector<std::byte> document_file_;  // --document, read once
    bool document_file_read_ = false;
    bool media_error_reported_ = false;
    bool pictures_reported_ = false;
};

}  // namespace app
