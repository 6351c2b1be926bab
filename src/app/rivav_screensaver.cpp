#include "app/rivav_screensaver.h"

#include <fstream>
#include <iterator>

#include "document/document_error.h"
#include "gfx/device.h"
#include "platform/message_box.h"
#include "platform/settings_store.h"
#include "stage/current.h"
#include "scene/scene_document.h"
#include "shell/saver_errors.h"

CRivavScreensaver::CRivavScreensaver(ShellPlatform platform) : CD3DScreensaver(std::move(platform))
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

platform::Result CRivavScreensaver::AcceptDevice(const DeviceCaps& caps, std::uint32_t /*behaviour*/, platform::PixelFormat /*format*/)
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
        std::ifstream in(document_, std::ios::binary);
        std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        document_file_.resize(chars.size());
        std::copy(chars.begin(), chars.end(), reinterpret_cast<char*>(document_file_.data()));
    }
    return document_file_;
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
            if (bytes.empty()) throw document::DocumentError("no document", 0);
            current_scene_->load(*device, bytes, picture_position());
        }
    } catch (const std::exception&) {
        set_error(ERR_MEDIA);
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
