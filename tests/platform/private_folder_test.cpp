// The private folder: where it is made, its mode, the names it takes, and that it goes.
#include "platform/private_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The view borrows the characters and leaves out the terminating null, so "first" gives 5 bytes,
// the file size expected further down.
std::span<const std::byte> text(std::string_view s) { return std::as_bytes(std::span(s.data(), s.size())); }

class PrivateFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        base_ = std::filesystem::temp_directory_path() / ("private_folder_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(base_);
        ::setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(base_);
    }
    std::filesystem::path base_;
};

TEST_F(PrivateFolderTest, IsOnlyTheUsersAndGoesWithEverythingInIt)
{
    // Declared outside the block because the path is checked once more after the folder object is
    // gone.
    std::filesystem::path where;
    {
        auto folder = PrivateFolder::create("vistaloom-sound");
        ASSERT_TRUE(folder);
        where = folder->path();
        EXPECT_EQ(where.parent_path(), base_);
        EXPECT_TRUE(where.filename().string().starts_with("vistaloom-sound-"));
        struct stat info {};
        ASSERT_EQ(::stat(where.c_str(), &info), 0);
        // The mask keeps the permission bits and drops the file type that st_mode also holds.
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        const auto a = folder->write("scene0-sound0", text("first"));
        ASSERT_TRUE(a);
        ASSERT_TRUE(folder->write("scene0-sound0", text("again")));  // ours: replaced
        EXPECT_EQ(std::filesystem::file_size(*a), 5u);
        ASSERT_EQ(::stat(a->c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        // Both objects are alive at the next check, so it shows that the move itself removes
        // nothing.
        PrivateFolder moved = std::move(*folder);  // the new owner removes it
        EXPECT_TRUE(std::filesystem::exists(where));
    }
    EXPECT_FALSE(std::filesystem::exists(where));
}

TEST_F(PrivateFolderTest, RefusesNamesThatAreNotPlainOnesOfOurs)
{
    auto folder = PrivateFolder::create("test");
    ASSERT_TRUE(folder);
    // The explicit length of 5 keeps the embedded null and the x behind it. Made from the bare
    // literal, the view would end at "nul", which is a plain name.
    const std::string_view refused[] = {
        "", ".", "..", "../x", "a/b", ".hidden", "C:\\music\\a.wav", "tab\tname", "a name", std::string_view("nul\0x", 5)};
    for (const std::string_view name : refused) {
        SCOPED_TRACE(testing::PrintToString(std::string(name)));
        std::string why;
        EXPECT_FALSE(folder->write(name, text("x"), &why));
        EXPECT_NE(why.find("not a name of ours"), std::string::npos) << why;
    }
    // The length limit is checked from both sides: 65 characters are refused, 64 are taken.
    EXPECT_FALSE(folder->write(std::string(65, 'a'), text("x")));
    EXPECT_TRUE(folder->write(std::string(64, 'a'), text("x")));
}

TEST_F(PrivateFolderTest, FallsBackToTheTemporaryFolderWhenTheRuntimeOneIsUnusable)
{
    ::setenv("XDG_RUNTIME_DIR", (base_ / "missing").c_str(), 1);
    ::setenv("TMPDIR", base_.c_str(), 1);
    // TMPDIR is needed only during this call. It is unset before the assertion, which could
    // otherwise leave the test early and pass the variable on to later tests.
    auto folder = PrivateFolder::create("test");
    ::unsetenv("TMPDIR");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->path().parent_path(), base_);
}

}  // namespace
}  // namespace platform
