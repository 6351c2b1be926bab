/*
 * Supplies the shell with its title, registry path and a frame that holds nothing but opaque
 * black. With no current device a frame is skipped, and each override still reports ok.
 */
#include "empty_scene_saver.h"

#include "gfx/device.h"
#include "platform/message_box.h"

EmptySceneSaver::EmptySceneSaver(ShellPlatform platform) : CD3DScreensaver(std::move(platform))
{
    title_ = "Vistaloom";
    registry_path_ = "Software\\Quillmark\\Vistaloom Maker\\Screensaver\\";
    // RenderUnit clears depth together with colour, and the zbuffer flag needs a depth buffer to
    // act on.
    preferences_.use_depth_buffer = true;
}

platform::Result EmptySceneSaver::ShowSettingsDialog()
{
    platform::show_message_box(title_, "Vistaloom has no settings to change yet.", platform::MessageKind::Information);
    return platform::results::ok;
}

platform::Result EmptySceneSaver::LoadSettings()
{
    read_settings();
    return platform::results::ok;
}

platform::Result EmptySceneSaver::RenderUnit()
{
    gfx::Device* device = current_device_ != nullptr ? current_device_->gfx() : nullptr;
    if (device == nullptr) return platform::results::ok;
    if (platform::succeeded(device->begin_scene())) {
        device->clear(gfx::clear::target | gfx::clear::zbuffer, 0xFF000000u, 1.0f, 0);
    }
    device->end_scene();
    return platform::results::ok;
}
