#include "app/rivav_screensaver.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "document/document_error.h"
#include "app/app_settings.h"
#include "app/dialog_views.h"
#include "app/settings_dialog_model.h"
#include "gfx/device.h"
#include "core/diagnostics.h"
#include "platform/events.h"
#include "platform/file_io.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/settings_store.h"
#include "resources/current.h"
#include "scene/scene_document.h"
#include "shell/saver_errors.h"

namespace app {

CRivavScreensaver::CRivavScreensaver(shell::ShellPlatform platform) : shell::CD3DScreensaver(std::move(platform))
{
    title_ = platform::program_resources().string(1000);
    if (title_.empty()) title_ = "Vistaloom";
    registry_path_ = std::string(saver_key);
    preferences_.use_depth_buffer = true;
}

CRivavScreensaver::~CRivavScreensaver()
{
    resources::set_current_device(nullptr);
    resources::set_current_resource_manager(nullptr);
}

platform::Result CRivavScreensaver::StartUp(const shell::LaunchOptions& options)
{
    const platform::Result r = shell::CD3DScreensaver::StartUp(options);
    dialog_parent_ = options.switches.parent_window;
    if (options.picture_position) picture_position_ = *options.picture_position;
    volume_override_ = options.volume;
    mute_override_ = options.mute;
    // One graph per process, when the scene plays for someone to hear: full screen and the test
    // window, not a preview (nor a host's settings pane). Without GStreamer the saver runs
    // silently.
    const char* sink = std::getenv("VISTALOOM_AUDIO_SINK");
    const bool no_sound = sink != nullptr && std::string_view(sink) == "none";
    if (!has_error() && !no_sound && shown_as_the_saver()) {
        audio::GraphOptions graph;
        if (sink != nullptr) graph.sink = sink;
        graph.notify = [] { platform::SdlEventSource::post_media_event(0); };
        std::string why;
        sound_graph_ = audio::SoundGraph::create(std::move(graph), &why);
        if (!sound_graph_) core::report_media_problem("sound", why);
        playlist_ = SoundPlaylist(sound_graph_.get(), [this] { return current_sound_settings(); });
    }
    return r;
}

SoundSettings CRivavScreensaver::current_sound_settings()
{
    // Read again from the file: the settings dialog may have changed them since start-up.
    SoundSettings sound = read_sound_settings(platform::SettingsStore(settings().path()), registry_path_);
    if (volume_override_) sound.volume = *volume_override_;
    if (mute_override_) sound.muted = true;
    return sound;
}

void CRivavScreensaver::HandleMediaEvent(std::int32_t /*code*/)
{
    // The notice only says that something is waiting; the graph's own queue has the events.
    if (!sound_graph_ || sound_scene_ == nullptr) return;
    for (std::int32_t code; (code = sound_graph_->fetch_event()) != audio::no_event;) {
        playlist_.handle_event(code, sound_scene_->sound);
    }
}

platform::Result CRivavScreensaver::ShowSettingsDialog()
{
    SettingsDialogModel model(
        settings(), registry_path_,
        {[this](platform::SettingsStore&) { (void)write_settings(); }, [this](const platform::SettingsStore&) { read_settings(); }});
    SettingsDialogContext context;
    context.model = &model;
    context.monitors = &monitors_;
    context.adapters = &adapters_;
    context.reverse_order = &reverse_order_;
    context.one_screen_only = preferences_.one_screen_only;
    context.title = title_;
    context.website = platform::program_resources().string(website_string);
    context.parent_window = dialog_parent_;
    std::string why;
    if (show_settings_dialog(context, &why) == DialogOutcome::NoDisplay) {
        platform::show_message_box(title_, "The settings cannot be shown: " + why, platform::MessageKind::Error);
    }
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
    resources::set_current_device(device);
    if (current_scene_->resources() != nullptr) resources::set_current_resource_manager(current_scene_->resources());
}

platform::Result CRivavScreensaver::AcceptDevice(const gfx::Caps& caps, std::uint32_t /*behaviour*/, gfx::Format /*format*/)
{
    // The scene's effects need bump environment mapping (and V8U8 textures, which every device
    // of our Direct3D offers).
    return caps.bump_env_map ? platform::results::ok : platform::results::fail;
}

std::int32_t CRivavScreensaver::picture_position()
{
    if (!picture_position_) picture_position_ = read_picture_position(settings(), registry_path_);
    return *picture_position_;
}

const resources::SceneFile& CRivavScreensaver::scene_file()
{
    if (!scene_file_) scene_file_.emplace(document_.empty() ? resources::SceneFile::embedded() : resources::SceneFile::open(document_));
    return *scene_file_;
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
            {
                // The loop cannot see a termination signal until the scene is read, which may
                // take a minute. Until a scene has written its sound files there is nothing
                // a shutdown must clean up, so a signal may end the process at once.
                std::optional<platform::ExitOnTermination> exit_on_termination;
                if (playlist_.folder() == nullptr) exit_on_termination.emplace();
                const resources::SceneFile& file = scene_file();
                if (file.document().empty()) throw document::DocumentError("the document is empty", 0);
                current_scene_->load(*device, file.document(), picture_position(), file.sources());
            }
            // The newest scene's list plays; an earlier one stops (one graph per process).
            const auto slot = static_cast<std::size_t>(current_scene_ - scenes_.data());
            current_scene_->sound = playlist_.extract(current_scene_->show()->sound_files(), "scene" + std::to_string(slot));
            sound_scene_ = current_scene_;
            playlist_.play_next(sound_scene_->sound);
            // Every unit loads the same document: its pictures are reported once.
            if (!pictures_reported_) current_scene_->report_picture_problems("vistaloom");
            pictures_reported_ = true;
            const auto units_end = scenes_.begin() + static_cast<std::ptrdiff_t>(units().size());
            if (std::all_of(scenes_.begin(), units_end, [](const SceneRecord& scene) { return scene.loaded(); })) scene_file_.reset();
        }
    } catch (const platform::FileError& e) {
        report_media_error(e.what());  // names the file already
    } catch (const std::exception& e) {
        report_media_error("cannot play " + (document_.empty() ? std::string("the built-in scene") : "'" + document_ + "'") + ": " +
                           e.what());
    }
    return platform::results::ok;
}

platform::Result CRivavScreensaver::AdvanceFrame() { return platform::results::ok; }

int CRivavScreensaver::ScenePartAt(float time)
{
    // Every unit plays the same document on the same clock: any loaded scene says.
    for (const SceneRecord& scene : scenes_) {
        if (scene.loaded()) return scene.show()->index_at(time);
    }
    return -1;
}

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

platform::Result CRivavScreensaver::DestroyUnitObjects()
{
    // The units go when the saver ends or falls back to its error display: either way the
    // music ends with them. (A device reset releases objects only, and the sound plays on.)
    playlist_.stop();
    sound_scene_ = nullptr;
    return platform::results::ok;
}

platform::Result CRivavScreensaver::ShutDownScene()
{
    playlist_.stop();
    sound_scene_ = nullptr;
    // The devices are gone: nothing of theirs stays current.
    resources::set_current_device(nullptr);
    resources::set_current_resource_manager(nullptr);
    return platform::results::ok;
}

}  // namespace app
