// The saver's extracted sound files: in a private folder while it runs, gone after SIGTERM.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/xvfb_session.h"

namespace {

using namespace std::chrono_literals;
using e2e::XvfbSession;

// A folder that is missing or unreadable gives an empty list instead of an exception, so this can
// be polled. The order of the entries is unspecified.
std::vector<std::filesystem::path> entries(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(folder, ignored)) found.push_back(e.path());
    return found;
}

TEST(SaverSound, TheExtractedFilesLiveInAPrivateFolderThatSigtermRemoves)
{
    XvfbSession session{800, 600};
    if (!session.ok()) GTEST_SKIP() << "Xvfb could not be started";
    const auto runtime = std::filesystem::temp_directory_path() / ("saver_sound_" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    // Sets the mode to exactly 0700, whatever the umask left at creation.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

    // Each round relies on the one before having left the runtime folder empty, since it expects
    // to find exactly one folder.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        const pid_t saver = session.start_saver({"/t"}, {{"XDG_RUNTIME_DIR", runtime.string()}, {"VISTALOOM_AUDIO_SINK", "fakesink"}});
        std::vector<std::filesystem::path> folders;
        // Waits for a file, not just the folder, because the folder appears first. 600 rounds of
        // 100 ms give the saver at least 60 seconds.
        for (int i = 0; i < 600 && (folders.empty() || entries(folders.front()).empty()); ++i) {
            folders = entries(runtime);
            XvfbSession::pause(100ms);
        }
        ASSERT_EQ(folders.size(), 1u);
        EXPECT_TRUE(folders.front().filename().string().starts_with("vistaloom-sound-"));
        struct stat info {};
        ASSERT_EQ(::stat(folders.front().c_str(), &info), 0);
        // The mask drops the file type bits that st_mode also holds.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        const auto files = entries(folders.front());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files.front().filename(), "scene0-sound0");  // the built-in rain, under our own name

        ::kill(saver, signal);
        EXPECT_EQ(session.wait_exit(saver, 30s), 0);
        // Meaningful only after the wait above, as the saver cleans up while it exits.
        EXPECT_TRUE(entries(runtime).empty());
    }
    std::filesystem::remove_all(runtime);
}

}  // namespace
