#include "app/rivav_screensaver.h"

#include <cstdio>

#include "document/document_error.h"
#include "gfx/device.h"
#include "platform/file_io.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "stage/current.h"
#include "scene/scene_document.h"
#include "shell/saver_errors.h"

namespace app {

CRivavScreensaver::CRivavScreensaver(shell::ShellPlatform platform) : shell::CD3DScreensaver(std::move(platform))
{
    title_ = platform::program_resources().string(1000);
    if (title_.empty()) title_ = "Vistaloom";
    registry_path_ = "Software\\Quillmark\\Vistaloom Maker\\Screensaver\\";
    preferences_.use_depth_buffer = true;
}

CRivavScreensaver::~CRivavScreensaver()
{
    stage::set_current_device(nullptr);
    stage::set_current_resource_manager(nullptr);
}

platform::Result CRivavScreensaver::ShowSettingsDialog()
{
    platform::show_message_box(title_, "Vistaloom has no settings to change yet.", platform::MessageKind::Information);
    return platform::results::ok;
}

platform::Result CRivavScreensaver::RunExtraMode(std::uint64_t /*parent*/) { return platform::results::ok; }

platform::Result CRivavScreensaver::LoadSettings()
{
    read_settings();
    return platform::results::ok;
}

void CRivavScreensaver::SelectUnit(std::uint32_t index)
{
    current_scene_ = &scenes_[index];
    gfx::Device* device = current_device_ != nullptr ? current_device_->gfx() : nullptr;
    stage::set_current_device(device);
    if (current_scene_->resources() != nullptr) stage::set_current_resource_manager(current_scene_->resources());
}

platform::Result CRivavScreensaver::AcceptDevice(const gfx::Caps& caps, std::uint32_t /*behaviour*/, gfx::Format /*format*/)
{
    // The scene's effects need bump environment mapping (and V8U8 textures, which every device
    // of our Direct3D offers).
    return caps.bump_env_map ? platform::results::ok : platform::results::fail;
}

std::int32_t CRivavScreensaver::picture_position()
{
    if (!picture_position_) {
        const auto stored = settings().read_dword(registry_path_, "PicPos");
        picture_position_ = stored ? static_cast<std::int32_t>(*stored) : 2;
    }
    return *picture_position_;
}

std::span<const std::byte> CRivavScreensaver::document_bytes()
{
    if (document_.empty()) return scene::embedded_document();
    if (!document_file_read_) {
        document_file_read_ = true;
        document_file_ = platform::read_file(document_);
    }
    return document_file_;
}

void CRivavScreensaver::report_media_error(const std::string& message)
{
    // The error box keeps the program's own text; which file failed and why goes to stderr,
    // once, however many monitors tried to load it.
    if (!media_error_reported_) std::fprintf(stderr, "vistaloom: %s\n", message.c_str());
    media_error_reported_ = true;
    set_error(shell::ERR_MEDIA);
}

platform::Result CRivavScreensaver::RestoreUnitObjects()
{
    gfx::Device* device = current_device_ != nullptr ? current_device_->gfx() : nullptr;
    if (current_scene_ == nullptr || device == nullptr) return platform::results::ok;
    try {
        if (current_scene_->loaded()) {
            current_scene_->restore_device_objects();
        } else {
            const auto bytes = document_bytes();
            if (bytes.empty()) throw document::DocumentError("the document is empty", 0);
            current_scene_->load(*device, bytes, picture_position());
            // Every unit loads the same document: its pictures are reported once.
            if (!pictures_reported_) current_scene_->report_picture_problems("vistaloom");
            pictures_reported_ = true;
        }
    } catch (const platform::FileError& e) {
        report_media_error(e.what());  // names the file already
    } catch (const std::exception& e) {
        report_media_error("cannot play " + (document_.empty() ? std::string("the built-in scene") : "'" + document_ + "'") +
                           ": " + e.what());
    }
    return platform::results::ok;
}

platform::Result CRivavScreensaver::AdvanceFrame() { return platform::results::ok; }

platform::Result CRivavScreensaver::RenderUnit()
{
    gfx::Device* device = current_device_ != nullptr ? current_device_->gfx() : nullptr;
    if (current_scene_ == nullptr || device == nullptr) return platform::results::ok;
    current_scene_->render(*device, absolute_time_);
    return platform::results::ok;
}

platform::Result CRivavScreensaver::ReleaseUnitObjects()
{
    if (current_scene_ != nullptr) current_scene_->release_device_objects();
    return platform::results::ok;
}

platform::Result CRivavScreensaver::ShutDownScene()
{
    // The devices are gone: nothing of theirs stays current.
    stage::set_current_device(nullptr);
    stage::set_current_resource_manager(nullptr);
    return platform::results::ok;
}

}  // namespace app
