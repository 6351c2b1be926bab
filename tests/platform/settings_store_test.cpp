/*
 * Checks the settings store through real files: a test saves values or lays down raw text, builds
 * a store on that path and looks at what the typed reads return. Round trips build a second store
 * on the same path, so the values must have come from the disk and not from the memory of the
 * first. Scratch files share one folder per process, and an earlier file of the same name is
 * removed first, so no test sees another's content.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

// The folder of this test run, removed when the test binary ends.
std::filesystem::path scratch_folder()
{
    // Built on the first call and destroyed at normal program exit, so all tests of the process
    // share it.
    static const struct Folder {
        std::filesystem::path path = std::filesystem::temp_directory_path() / ("vistaloom-store-" + std::to_string(getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder()
        {
            // With an error code a failed removal is ignored; an exception leaving the destructor
            // would end the program.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } folder;
    return folder.path;
}

std::filesystem::path scratch(const char* name)
{
    auto file = scratch_folder() / name;
    // Removing a file that does not exist is no error, so the first use of a name needs no check.
    std::filesystem::remove(file);
    return file;
}

TEST(SettingsStore, ValuesSurviveASaveAndKeyPathsNormalise)
{
    const auto file = scratch("round.ini");
    {
        platform::SettingsStore store(file);
        // The doubled and the trailing backslash must not matter: this is the same key as
        // Software\A\B below.
        store.write_dword("Software\\A\\\\B\\", "Width", 0xDEADBEEF);
        const std::uint8_t bytes[] = {0, 1, 254, 255};
        store.write_binary("Software\\A\\B", "Adapter ID", bytes);
        // A key without values has to be saved too, or it would be lost on reading back.
        store.create_key("Software\\Empty");
        ASSERT_TRUE(store.save());
    }
    platform::SettingsStore store(file);
    EXPECT_EQ(store.read_dword("Software\\A\\B", "Width"), 0xDEADBEEFu);
    EXPECT_EQ(store.read_binary("Software\\A\\B\\", "Adapter ID"), (std::vector<std::uint8_t>{0, 1, 254, 255}));
    EXPECT_TRUE(store.has_key("Software\\Empty"));
    EXPECT_FALSE(store.read_dword("Software\\A\\B", "Height").has_value());
    // A value of another type reads as missing.
    EXPECT_FALSE(store.read_dword("Software\\A\\B", "Adapter ID").has_value());
}

TEST(SettingsStore, DamagedFilesAndValuesReadAsMissing)
{
    const auto file = scratch("damaged.ini");
    {
        std::ofstream out(file);
        // Each value breaks one rule: A has two digits, B a digit that is not hexadecimal, C a
        // byte of one digit, D a semicolon between bytes, and E no type at all.
        out << "[HKEY_CURRENT_USER\\K]\nA=dword:12\nB=dword:0000000z\nC=hex:0,1\nD=hex:01;02\nE=seven\n";
    }
    platform::SettingsStore store(file);
    for (const char* name : {"A", "B", "E"}) EXPECT_FALSE(store.read_dword("K", name).has_value()) << name;
    for (const char* name : {"C", "D", "E"}) EXPECT_FALSE(store.read_binary("K", name).has_value()) << name;

    const auto garbage = scratch("garbage.ini");
    {
        std::ofstream out(garbage, std::ios::binary);
        out << "\x01\x02[[[not a key file";
    }
    platform::SettingsStore empty(garbage);
    EXPECT_FALSE(empty.has_key("K"));
}

TEST(SettingsStore, ABadLineCostsNoOtherSettingAndSurvivesTheNextSave)
{
    const auto file = scratch("bad_line.ini");
    {
        std::ofstream out(file);
        out << "# mine\n[HKEY_CURRENT_USER\\K]\nA=dword:00000001\nthis line is no setting\nB=hex:01,02\n"
               "[HKEY_CURRENT_USER\\L]\nC=dword:00000003\n";
    }
    {
        platform::SettingsStore store(file);
        EXPECT_EQ(store.skipped_lines(), std::vector<std::size_t>{4});
        EXPECT_EQ(store.read_dword("K", "A"), 1u);
        EXPECT_EQ(store.read_binary("K", "B"), (std::vector<std::uint8_t>{1, 2}));
        EXPECT_EQ(store.read_dword("L", "C"), 3u);
        store.write_dword("L", "C", 4);
        ASSERT_TRUE(store.save());
    }
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("# mine"), std::string::npos);
    // The bad line is saved as a comment. Its text is kept, and the next read no longer reports
    // it.
    EXPECT_NE(text.find("#this line is no setting"), std::string::npos);
    const platform::SettingsStore again(file);
    EXPECT_TRUE(again.skipped_lines().empty());
    EXPECT_EQ(again.read_dword("K", "A"), 1u);
    EXPECT_EQ(again.read_dword("L", "C"), 4u);
}

TEST(SettingsStore, SavingCreatesTheFolderAndReplacesTheFileWhole)
{
    const auto file = scratch("unused.ini").parent_path() / "deeper" / "vistaloom" / "settings.ini";
    // Two levels up is "deeper", so neither it nor the folder below it exists when the first save
    // runs.
    std::filesystem::remove_all(file.parent_path().parent_path());
    platform::SettingsStore store(file);
    store.write_dword("K", "V", 1);
    ASSERT_TRUE(store.save());
    store.write_dword("K", "V", 2);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(platform::SettingsStore(file).read_dword("K", "V"), 2u);
    // Nothing but the file is left in its folder (the temporary file was renamed over it).
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(file.parent_path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(SettingsStore, DefaultPathFollowsXdgConfigHome)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the text that getenv returned. The pointer is still
    // compared with null later, which tells an unset variable from an empty one.
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/xdg-probe", 1);
    EXPECT_EQ(platform::SettingsStore::default_path(), "/tmp/xdg-probe/vistaloom/settings.ini");
    if (old != nullptr) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
