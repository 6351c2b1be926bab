// The real settings dialogs under Xvfb, driven from the keyboard, and what they store.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/app_settings.h"
#include "e2e/xvfb_session.h"
#include "platform/settings_store.h"

namespace {

using namespace std::chrono_literals;
using e2e::XvfbSession;

// GTK without a desktop around it: no accessibility bus, no settings daemon.
const std::map<std::string, std::string> quiet_gtk = {{"NO_AT_BRIDGE", "1"}, {"GSETTINGS_BACKEND", "memory"}};

// Types `keys` into the window titled `title` once it shows.
void type_into(XvfbSession& session, const std::string& title, const std::string& keys)
{
    ASSERT_TRUE(session.focus_window(title, 30s)) << title;
    XvfbSession::pause(300ms);
    session.xdotool("key --delay 120 " + keys);
}

TEST(SettingsDialogs, KeyboardChoicesAreStoredOnOkAndCancelStoresNothing)
{
    XvfbSession session{1024, 768};
    if (!session.ok()) GTEST_SKIP() << "Xvfb could not be started";
    const auto file = session.config_home() / "vistaloom" / "settings.ini";

    // Cancel first: nothing is written at all.
    pid_t saver = session.start_saver({"/c"}, quiet_gtk);
    type_into(session, "Vistaloom", "Home alt+c");
    EXPECT_EQ(session.wait_exit(saver, 20s), 0);
    EXPECT_FALSE(std::filesystem::exists(file));

    // Stretch, then the sound dialog: slider to the bottom, Mute, OK; then OK.
    saver = session.start_saver({"/c"}, quiet_gtk);
    type_into(session, "Vistaloom", "Home alt+s");
    type_into(session, "Sound Settings", "End alt+m alt+o");
    XvfbSession::pause(500ms);
    type_into(session, "Vistaloom", "alt+o");
    EXPECT_EQ(session.wait_exit(saver, 20s), 0);

    ASSERT_TRUE(std::filesystem::exists(file));
    const platform::SettingsStore stored(file);
    EXPECT_EQ(app::read_picture_position(stored, app::saver_key), app::picture_stretch);
    EXPECT_EQ(app::read_sound_settings(stored, app::saver_key), (app::SoundSettings{0, true}));
    // The per-screen choices were stored with the rest.
    EXPECT_TRUE(stored.has_key(platform::join_key(app::saver_key, "Screen 1")));
}

}  // namespace
