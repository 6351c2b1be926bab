// The application's stored values: defaults, ranges, and the volume's output level.
#include "app/app_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/settings_store.h"

namespace app {
namespace {

TEST(SoundLevel, VolumeAndMuteMapToHundredthsOfADecibel)
{
    struct Case {
        SoundSettings sound;
        std::int32_t level;
    };
    // Each volume step below 100 costs 40: volume 75 gives -25 * 40 = -1000 and volume 0 gives
    // -4000. Mute overrides the volume with -10000, even at volume 0.
    const Case cases[] = {{{100, false}, 0},   {{50, false}, -2000}, {{0, false}, -4000},   {{99, false}, -40},
                          {{1, false}, -3960}, {{75, false}, -1000}, {{100, true}, -10000}, {{0, true}, -10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sound.volume << (c.sound.muted ? " muted" : ""));
        EXPECT_EQ(sound_level(c.sound), c.level);
    }
}

TEST(AppSettings, MissingOrOutOfRangeValuesReadAsDefaults)
{
    // The process id keeps test processes running at the same time from sharing a file.
    const auto file = std::filesystem::temp_directory_path() / ("app_settings_" + std::to_string(::getpid()) + ".ini");
    struct Case {
        const char* name;
        std::optional<std::uint32_t> stored;
        std::int32_t picture;
        SoundSettings sound;
    };
    // One number goes to all three keys, so a row checks three ranges at once. The value 3 is too
    // large for the position, which reads as 2, but is a valid volume, and as a nonzero value it
    // means muted.
    const Case cases[] = {
        {"nothing stored", std::nullopt, 2, {100, false}},
        {"in range", 1, 1, {1, true}},
        {"zero", 0, 0, {0, false}},
        {"too large", 3, 2, {3, true}},
        {"huge", 0xFFFFFFFFu, 2, {100, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The writing store is gone before the next one opens the file, so the values read
            // come from disk.
            platform::SettingsStore store(file);
            if (c.stored) {
                store.write_dword(saver_key, "PicPos", *c.stored);
                store.write_dword(saver_key, "SoundVolume", *c.stored);
                store.write_dword(saver_key, "MuteSound", *c.stored);
            }
            ASSERT_TRUE(store.save());
        }
        const platform::SettingsStore store(file);
        EXPECT_EQ(read_picture_position(store, saver_key), c.picture);
        EXPECT_EQ(read_sound_settings(store, saver_key), c.sound);
        // Removed so that the next row starts without stored values.
        std::filesystem::remove(file);
    }
}

}  // namespace
}  // namespace app
