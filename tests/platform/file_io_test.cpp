// Whole-file reading and writing: what is refused before a byte is read or replaced, and that
// a failed write is an error that leaves the old file alone.
#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Runs read_file and write_file against a scratch directory holding a FIFO, and judges refusals by
// the text of the FileError they throw. The fixture rebuilds the directory for each test, so the
// entry counts at the end of two tests are exact and would reveal a leftover temporary file. One
// test forks a child with a file size limit to make a write fail partway, while the parent checks
// that the old content survived.
class FileIo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // directory. Leftovers under a reused id are removed next.
        dir_ = fs::temp_directory_path() / ("vistaloom-file-io-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string text_of(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::string message_of(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const FileError& e) {
            return e.what();
        }
        // Returned when nothing was thrown, so the caller's search for the expected words fails
        // and prints this text.
        return "(no error)";
    }

    fs::path dir_;
};

TEST_F(FileIo, ReadingRefusesWhatIsNotARegularFileOfTheAllowedSizeAndNamesIt)
{
    std::ofstream(dir_ / "big", std::ios::binary) << std::string(2000, 'x');
    struct Case {
        fs::path path;
        const char* says;
    };
    const Case cases[] = {
        {"/dev/zero", "'/dev/zero': it is a character device, not a regular file"},
        {dir_, "it is a directory"},
        {dir_ / "fifo", "it is a FIFO"},  // and does not wait for a writer
        {dir_ / "missing.vld", "missing.vld': No such file or directory"},
        {dir_ / "big", "it is 2.0 KiB, more than the 1000 bytes"},
    };
    for (const Case& c : cases) {
        // The limit of 1000 bytes applies to every case, but a wrong file type is reported as such
        // and not as a size.
        const std::string message = message_of([&] { (void)read_file(c.path, 1000); });
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_NE(message.find(c.path.string()), std::string::npos) << message;
    }
    // The limit is inclusive: 2000 bytes pass a limit of 2000.
    EXPECT_EQ(read_file(dir_ / "big", 2000).size(), 2000u);
    EXPECT_EQ(describe_size(max_document_bytes), "1 GiB");
}

TEST_F(FileIo, WritingReplacesWholeFilesAndFollowsLinks)
{
    // The views point into string literals, which live as long as the program, and leave out the
    // terminating zero.
    const auto bytes = [](std::string_view s) { return std::as_bytes(std::span(s.data(), s.size())); };
    write_file(dir_ / "out", {bytes("hello "), bytes("world")});
    EXPECT_EQ(text_of(dir_ / "out"), "hello world");
    // Shorter than the earlier text, so a write that did not drop the old content would leave a
    // tail behind.
    write_file(dir_ / "out", {bytes("again")});
    EXPECT_EQ(text_of(dir_ / "out"), "again");

    fs::create_symlink(dir_ / "out", dir_ / "link");
    // The link itself must survive: the new content goes to the file it points to.
    write_file(dir_ / "link", {bytes("through")});
    EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
    EXPECT_EQ(text_of(dir_ / "out"), "through");

    // The program kind adds the execute permission. With out, link and the fixture's FIFO, this
    // makes the four entries counted below.
    write_file(dir_ / "prog", {bytes("#!")}, FileKind::Program);
    EXPECT_NE(fs::status(dir_ / "prog").permissions() & fs::perms::owner_exec, fs::perms::none);
    // Nothing but the targets is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);
}

TEST_F(FileIo, WritingRefusesToReplaceWhatIsNotARegularFile)
{
    // Even with no bytes to write, the target's type is checked and refused.
    const auto none = std::span<const std::byte>();
    fs::create_directories(dir_ / "folder");
    fs::create_symlink("/dev/null", dir_ / "to-device");
    const std::pair<fs::path, const char*> cases[] = {
        {"/dev/full", "it is a character device"},
        {dir_ / "fifo", "it is a FIFO"},
        {dir_ / "folder", "it is a directory"},
        {dir_ / "to-device", "it links to a character device"},
    };
    for (const auto& [path, says] : cases) {
        const std::string message = message_of([&] { write_file(path, {none}); });
        EXPECT_NE(message.find(says), std::string::npos) << message;
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    }
    // The refused targets must still be what they were; replacing them by a rename would have left
    // regular files in their place.
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(FileIo, AFailedWriteIsAnErrorAndKeepsTheOldFile)
{
    std::ofstream(dir_ / "kept") << "old";
    // A child whose files may not grow past 1 KiB: the write fails as on a full disk.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills the process when the limit is hit. Ignored, the write call
        // returns an error that write_file can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string big(4096, 'x');
        const std::string message = message_of([&] { write_file(dir_ / "kept", {std::as_bytes(std::span(big.data(), big.size()))}); });
        // The child passes its verdict through the exit code, since a failed expectation there
        // would not reach the parent. Leaving with _exit also skips the fixture's teardown, which
        // would delete the directory the parent still examines.
        const bool named = message.find("cannot write '" + (dir_ / "kept").string() + "': File too large") != std::string::npos;
        ::_exit(named ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code is meaningful only after a normal exit, so that is tested first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(text_of(dir_ / "kept"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2) << "no temporary file left";
}

}  // namespace
}  // namespace platform
