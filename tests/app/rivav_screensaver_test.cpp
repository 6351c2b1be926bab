// The application on the shell: one scene per unit on its own device, PicPos, shell::ERR_MEDIA.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/rivav_screensaver.h"
#include "gfx/device.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/settings_store.h"
#include "resources/doc_res_manager.h"
#include "scene/ds_2d_light.h"
#include "scene/ds_slide_container.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"
#include "shell/saver_errors.h"

namespace app {
namespace {

using shell::AdapterIdentifier;
using shell::Direct3D;
using shell::LaunchOptions;
using shell::SaverDevice;
using shell::SaverMode;
using shell::ShellPlatform;

// A unit's device: a small headless graphics device, never lost.
class HeadlessUnitDevice final : public SaverDevice {
public:
    // Only the back buffer's size reaches the headless device, and its other parameters keep their
    // defaults. The full set stays in present_, from which back_buffer() answers.
    explicit HeadlessUnitDevice(const gfx::PresentParameters& p) : present_(p)
    {
        gfx::PresentParameters params;
        params.back_buffer_width = p.back_buffer_width;
        params.back_buffer_height = p.back_buffer_height;
        (void)gfx::Device::create_headless(params, device_);  // a null device draws nothing; the test sees it
    }
    // A broken device reports that it is ready for a reset rather than still lost, so the caller
    // goes on to try reset(), which then fails as well.
    platform::Result cooperative_level() override { return broken ? platform::results::device_not_reset : platform::results::ok; }
    // The new parameters are kept even when the call fails. The headless device is not rebuilt, so
    // a reset to another size changes what back_buffer() reports but not the surface drawn on.
    platform::Result reset(const gfx::PresentParameters& p) override
    {
        present_ = p;
        return broken ? platform::results::fail : platform::results::ok;
    }
    platform::Result present() override { return platform::results::ok; }
    gfx::SurfaceDesc back_buffer() const override
    {
        return {.format = present_.back_buffer_format, .width = present_.back_buffer_width, .height = present_.back_buffer_height};
    }
    // Ownership stays here. The pointer is null if the headless device could not be created.
    gfx::Device* gfx() override { return device_.get(); }

    bool broken = false;  // lost, and every reset fails

private:
    gfx::PresentParameters present_;
    std::unique_ptr<gfx::Device> device_;
};

// Monitors whose adapters offer only 640 x 480, the smallest mode the shell takes.
class HeadlessDirect3D final : public Direct3D {
public:
    explicit HeadlessDirect3D(std::uint32_t count) : count_(count) {}
    std::uint32_t adapter_count() const override { return count_; }
    AdapterIdentifier adapter_identifier(std::uint32_t a) const override
    {
        AdapterIdentifier id;
        id.description = "Headless";
        // The index in the third byte is what tells the adapters apart, since they share one
        // description. It is cut to eight bits, so identifiers would repeat from adapter 256 on.
        id.device_id = {1, 2, static_cast<std::uint8_t>(a)};
        return id;
    }
    platform::DisplayMode adapter_display_mode(std::uint32_t) const override { return mode(); }
    // Counts from 1, so adapter 0 gives 1 and no adapter gives zero.
    std::uint32_t adapter_monitor(std::uint32_t a) const override { return a + 1; }
    std::vector<platform::DisplayMode> adapter_modes(std::uint32_t) const override { return {mode()}; }
    // Asking for a kind other than hardware yields no capabilities, which leaves hardware as the
    // one kind on offer.
    std::optional<gfx::Caps> device_caps(std::uint32_t, gfx::DeviceKind type) const override
    {
        if (type != gfx::DeviceKind::Hardware) return std::nullopt;
        gfx::Caps caps;
        caps.kind = type;
        caps.hardware_transform_and_lighting = true;
        caps.bump_env_map = true;
        return caps;
    }
    // Only the last format decides; the adapter, the device kind, the other format and the flag
    // are ignored.
    bool check_device_type(std::uint32_t, gfx::DeviceKind, gfx::Format, gfx::Format b, bool) const override
    {
        return platform::is_32bit_colour(b);
    }
    bool check_depth_stencil(std::uint32_t, gfx::DeviceKind, gfx::Format, gfx::Format, gfx::Format d) const override
    {
        return d == gfx::Format::D24X8 || d == gfx::Format::D16;
    }
    bool check_texture_format(std::uint32_t, gfx::DeviceKind, gfx::Format, gfx::Format) const override { return true; }
    // Creation succeeds on each call and records only the present parameters. Every device is a
    // HeadlessUnitDevice, which lets a test cast a unit's device back to that type and break it.
    platform::Result create_device(std::uint32_t, gfx::DeviceKind, platform::Window*, std::uint32_t, const gfx::PresentParameters& p,
                                   platform::Window*, std::unique_ptr<SaverDevice>& device) override
    {
        device = std::make_unique<HeadlessUnitDevice>(p);
        return platform::results::ok;
    }

private:
    // Serves as both the current mode and the sole entry of the mode list, so the two cannot
    // disagree. It also matches the desktop mode that start() gives each display.
    static platform::DisplayMode mode() { return {640, 480, 60, gfx::Format::X8R8G8B8}; }
    std::uint32_t count_;
};

// Fixture that gives each test an empty folder for its settings, documents and extracted sounds. A
// test first writes the files it needs there, then calls start() and steps the returned saver by
// hand, so frames advance only when the test asks.
class Application : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart and the test name keeps tests of one process
        // apart. Whatever an earlier process with the same id left behind is removed first.
        folder_ = std::filesystem::temp_directory_path() /
                  ("vistaloom-app-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // Sound goes nowhere, and its files into the test's folder.
        ::setenv("VISTALOOM_AUDIO_SINK", "fakesink", 1);
        ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    void TearDown() override
    {
        // The saver goes first, while the folder with its extracted sounds and the environment
        // variables are still in place.
        saver_.reset();
        ::unsetenv("VISTALOOM_AUDIO_SINK");
        ::unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(folder_);
    }

    // Builds a saver on the given number of fake monitors and runs it up to the render loop. An
    // empty document name selects the built-in scene. To call this twice in one test, reset saver_
    // first: source_ is replaced here while an old saver would still hold a pointer to the
    // previous one. Mode and document in the options are overwritten; the rest is passed on.
    CRivavScreensaver& start(int monitors, const std::string& document = {}, LaunchOptions options = {})
    {
        displays_.clear();
        for (int i = 0; i < monitors; ++i) {
            platform::DisplayInfo info;
            info.adapter_name = "Adapter " + std::to_string(i + 1);
            info.monitor_name = "Monitor " + std::to_string(i + 1);
            info.attached = true;
            // Places the monitors side by side without a gap: the first begins at x = 0, the
            // second at x = 640.
            info.bounds = {i * 640, 0, 640, 480};
            info.desktop = {640, 480, 60, gfx::Format::X8R8G8B8};
            displays_.push_back(info);
        }
        source_ = std::make_unique<platform::StaticDisplays>(displays_);
        ShellPlatform shell;
        shell.displays = source_.get();
        // The adapter count comes from the captured monitor number, not from the list passed in,
        // so there is exactly one adapter for each display built above.
        shell.create_direct3d = [monitors](const std::vector<platform::DisplayInfo>&) -> std::unique_ptr<Direct3D> {
            return std::make_unique<HeadlessDirect3D>(static_cast<std::uint32_t>(monitors));
        };
        shell.events = &events_;
        // Tests that need stored settings must save them to this same path before calling start().
        shell.settings_file = folder_ / "settings.ini";
        shell.create_windows = false;
        saver_ = std::make_unique<CRivavScreensaver>(shell);
        options.switches.mode = SaverMode::FullScreen;
        options.document = document;
        // Both steps are expected to succeed even for a document that cannot be loaded; that
        // failure shows in error_code() instead. The checks are non-fatal because a fatal
        // assertion needs a function returning void.
        EXPECT_TRUE(platform::succeeded(saver_->StartUp(options)));
        EXPECT_TRUE(platform::succeeded(saver_->start_render_loop()));
        return *saver_;
    }

    std::filesystem::path folder_;
    std::vector<platform::DisplayInfo> displays_;
    std::unique_ptr<platform::StaticDisplays> source_;
    platform::SyntheticEventSource events_;
    // Declared last and so destroyed first, before source_ and events_, whose addresses it was
    // given.
    std::unique_ptr<CRivavScreensaver> saver_;
};

TEST_F(Application, EachUnitLoadsItsOwnCopyAndAllPlayOnOneClock)
{
    CRivavScreensaver& saver = start(2);
    ASSERT_FALSE(saver.has_error()) << saver.error_text();
    ASSERT_EQ(saver.units().size(), 2u);
    const SceneRecord& a = saver.scene(0);
    const SceneRecord& b = saver.scene(1);
    ASSERT_TRUE(a.loaded() && b.loaded());
    EXPECT_NE(a.show(), b.show());
    EXPECT_NE(a.resources(), b.resources());
    for (int i = 0; i < 3; ++i) saver.run_frame_step();
    EXPECT_EQ(a.show()->current_index(), 0);
    EXPECT_EQ(b.show()->current_index(), 0);
    // The shows are separate objects, so equal start times can only come from a time they share,
    // not from shared state.
    EXPECT_EQ(a.show()->slide_start(), b.show()->slide_start());
    EXPECT_EQ(saver.current_scene(), &b) << "the unit selected last";
    // With no PicPos setting every layer fills.
    for (const auto& slide : a.show()->slides()) EXPECT_EQ(slide->layer->layer_mode(), 2);
}

// The value stored is 1 because the default is 2, as the test above shows; a setting that was
// ignored would therefore be noticed.
TEST_F(Application, PicPosChoosesThePicturePosition)
{
    {
        platform::SettingsStore store(folder_ / "settings.ini");
        store.write_dword("Software\\Quillmark\\Vistaloom Maker\\Screensaver\\", "PicPos", 1);
        ASSERT_TRUE(store.save());
    }
    CRivavScreensaver& saver = start(1);
    ASSERT_TRUE(saver.scene(0).loaded());
    for (const auto& slide : saver.scene(0).show()->slides()) EXPECT_EQ(slide->layer->layer_mode(), 1);
}

// Covers content that is no scene, a file with no slide show in it, and paths that are missing or
// not regular files. Reading /dev/zero would never reach an end, so it has to be refused by its
// kind.
TEST_F(Application, ADocumentThatCannotBeLoadedShowsTheMediaErrorAndSaysWhyOnStderr)
{
    const auto bad = folder_ / "bad.vld";
    std::ofstream(bad, std::ios::binary) << "definitely not a scene";
    const auto zeros = folder_ / "zeros.vld";
    std::ofstream(zeros, std::ios::binary) << std::string(4096, '\0');
    struct Case {
        std::filesystem::path document;
        std::string says;  // on stderr, once for both monitors
    };
    const Case cases[] = {
        {bad, "vistaloom: cannot play '" + bad.string() + "': "},
        {zeros, "vistaloom: cannot play '" + zeros.string() + "': the document holds no slide show"},
        {folder_ / "missing.vld", "vistaloom: cannot read '" + (folder_ / "missing.vld").string() + "': No such file"},
        {folder_, "vistaloom: cannot read '" + folder_.string() + "': it is a directory"},
        {"/dev/zero", "vistaloom: cannot read '/dev/zero': it is a character device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document.string());
        // The previous round's saver must be gone before start() replaces the displays it points
        // to.
        saver_.reset();
        displays_.clear();
        // Capturing begins before start() because the message is written while the document loads.
        testing::internal::CaptureStderr();
        CRivavScreensaver& saver = start(2, c.document.string());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(saver.error_code(), shell::ERR_MEDIA);
        EXPECT_FALSE(saver.scene(0).loaded());
        EXPECT_EQ(said.find(c.says), 0u) << said;
        // Searching from position 1 skips the message's own prefix, so any hit is a second
        // message. The folder name in the paths begins with "vistaloom-", without the colon, and
        // does not match.
        EXPECT_EQ(said.find("vistaloom:", 1), std::string::npos) << "said more than once: " << said;
        // The error box keeps the program's own text.
        saver.run_error_step();
        EXPECT_EQ(saver.error_text(), "Could not load required media.");
    }
}

TEST_F(Application, APictureThatCannotBeShownIsNamedOnceForAllMonitors)
{
    DS_SlideShow_Light show;
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->layer = std::make_shared<DS_2D_Light>();
    // The slide refers to its picture only by this key. The image entry added below uses the same
    // name and number, which is how the two are joined in the saved document.
    slide->layer->background_picture.store_without_notify(params::FileKey{u"beach.png", 1});
    show.slides().push_back(slide);
    DS_DocResManager resources;
    document::FileRecord record;
    record.file_name = u"beach.png";
    const std::string_view text = "a text file renamed .png";
    record.data.assign(reinterpret_cast<const std::byte*>(text.data()), reinterpret_cast<const std::byte*>(text.data() + text.size()));
    resources.add_image_entry(params::FileKey{u"beach.png", 1}, {record});
    const std::vector<std::byte> bytes = scene::save_scene_document(show, resources);
    const auto doc = folder_ / "beach.vld";
    // The temporary stream closes at the end of this statement, so the document is complete on
    // disk before start() reads it.
    std::ofstream(doc, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    testing::internal::CaptureStderr();
    CRivavScreensaver& saver = start(2, doc.string());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(saver.has_error()) << "a missing picture is drawn as black, not an error";
    EXPECT_EQ(said.find("vistaloom: picture 'beach.png' is not shown: "), 0u) << said;
    EXPECT_EQ(said.find("vistaloom:", 1), std::string::npos) << "said more than once: " << said;
}

// Both scenes have their sounds extracted, but only the one loaded last plays. File names carry
// the scene index and then the track index, so "scene1-sound0" is the first track of the second
// unit.
TEST_F(Application, TheLastSceneLoadedPlaysItsSoundUntilShutdownRemovesTheFiles)
{
    CRivavScreensaver& saver = start(2);
    ASSERT_NE(saver.sound_graph(), nullptr);
    EXPECT_EQ(saver.sound_scene(), &saver.scene(1));
    ASSERT_EQ(saver.scene(1).sound.tracks.size(), 1u);  // the built-in rain
    EXPECT_EQ(saver.sound_graph()->current_file().filename(), "scene1-sound0");
    ASSERT_NE(saver.playlist().folder(), nullptr);
    // A copy of the path, because the folder object is gone by the time the last check needs it.
    const std::filesystem::path extracted = saver.playlist().folder()->path();
    EXPECT_TRUE(std::filesystem::exists(extracted / "scene0-sound0"));
    // The end of a file reaches the application as a Media event on the loop.
    saver.HandleMediaEvent(0);
    saver.shut_down();
    EXPECT_EQ(saver.sound_scene(), nullptr);
    saver_.reset();
    EXPECT_FALSE(std::filesystem::exists(extracted));
}

TEST_F(Application, TheErrorDisplayStopsTheSound)
{
    CRivavScreensaver& saver = start(2);
    ASSERT_NE(saver.sound_scene(), nullptr);
    ASSERT_EQ(saver.sound_graph()->current_file().filename(), "scene1-sound0");
    // One broken device out of two is enough: the next frame step finds it, cannot reset it and
    // puts the whole saver into the error state. The error step then drops all units, so no
    // reference to this device may be kept.
    dynamic_cast<HeadlessUnitDevice&>(*saver.units()[1].device).broken = true;
    saver.run_frame_step();
    ASSERT_TRUE(saver.has_error());
    saver.run_error_step();
    EXPECT_TRUE(saver.units().empty());
    EXPECT_EQ(saver.sound_scene(), nullptr);
    // Nothing plays afterwards: the end of a file no longer starts the next one.
    saver.HandleMediaEvent(0);
    EXPECT_EQ(saver.sound_scene(), nullptr);
}

TEST_F(Application, CommandLineSoundAndPictureChoicesWinOverTheStoredOnes)
{
    {
        platform::SettingsStore store(folder_ / "settings.ini");
        store.write_dword("Software\\Quillmark\\Vistaloom Maker\\Screensaver\\", "PicPos", 1);
        ASSERT_TRUE(store.save());
    }
    LaunchOptions options;
    // Zero is a real choice here and must beat the stored 1, so it cannot be treated as "not
    // given".
    options.picture_position = 0;
    options.volume = 50;
    CRivavScreensaver& saver = start(1, {}, options);
    for (const auto& slide : saver.scene(0).show()->slides()) EXPECT_EQ(slide->layer->layer_mode(), 0);
    ASSERT_NE(saver.sound_graph(), nullptr);
    // Volume 50 stands for -2000 hundredths of a decibel, and 10^(-2000/2000) = 0.1.
    EXPECT_NEAR(saver.sound_graph()->linear_volume(), 0.1, 1e-6);
    // Ends the first saver before the second start(); the reference `saver` must not be used from
    // here on.
    saver_.reset();

    options.mute = true;
    EXPECT_TRUE(start(1, {}, options).sound_graph()->muted());
}

}  // namespace
}  // namespace app
