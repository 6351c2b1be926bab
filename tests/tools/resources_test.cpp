// The program's resource archive: format, hardening, appended archives, built-in contents.
#include "platform/resources.h"
#include "core/resource_ids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using platform::ResourceArchive;
using platform::ResourceArchiveWriter;

// Copies the characters without a terminating null. The length comes from the view, so the
// result's size is the text's.
std::vector<std::byte> bytes_of(std::string_view text)
{
    auto s = std::as_bytes(std::span(text.data(), text.size()));
    return {s.begin(), s.end()};
}

std::string text_of(std::span<const std::byte> bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// The order of the first two entries matters: RefusesDamagedTables patches them by fixed offset
// and expects DDS 107 first and DDS 2 second. The last entry is empty on purpose, to tell an empty
// resource from an absent one.
std::vector<std::byte> sample_archive()
{
    ResourceArchiveWriter w;
    w.add("DDS", 107, bytes_of("document"));
    w.add("DDS", 2, bytes_of("noise"));
    w.add("STRING", 1000, bytes_of("Vistaloom"));
    w.add("RCDATA", 9, {});
    return w.finish();
}

// A folder that lives as long as the object. The name depends only on the process id, so two
// objects alive at once would share it, and the first one destroyed would delete it for both.
class TempDir {
public:
    TempDir() : path_(std::filesystem::temp_directory_path() / ("vlx-res-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The stream closes on return, so the file is complete before the caller reads it.
void write_file(const std::filesystem::path& p, std::span<const std::byte> bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ResourceArchive, FindsEveryEntryByTypeAndId)
{
    const auto bytes = sample_archive();
    auto archive = ResourceArchive::parse(bytes);
    ASSERT_TRUE(archive);
    EXPECT_EQ(text_of(archive->find("DDS", 107)), "document");
    EXPECT_EQ(text_of(archive->find("DDS", 2)), "noise");
    EXPECT_EQ(text_of(archive->find("STRING", 1000)), "Vistaloom");
    // An empty result from find does not show that the entry exists, so contains is asked as well.
    EXPECT_TRUE(archive->contains("RCDATA", 9));
    EXPECT_TRUE(archive->find("RCDATA", 9).empty());
    EXPECT_FALSE(archive->contains("DDS", 108));
    EXPECT_FALSE(archive->contains("dds", 107)) << "types compare exactly";
}

TEST(ResourceArchive, AddingAKeyTwiceKeepsTheLastBytes)
{
    ResourceArchiveWriter w;
    w.add("DDS", 1, bytes_of("old"));
    w.add("DDS", 1, bytes_of("new"));
    const auto bytes = w.finish();
    auto archive = ResourceArchive::parse(bytes);
    ASSERT_TRUE(archive);
    // The second add replaces the first entry instead of leaving both, which parse would refuse as
    // a duplicate key.
    EXPECT_EQ(archive->entries().size(), 1u);
    EXPECT_EQ(text_of(archive->find("DDS", 1)), "new");
    EXPECT_THROW(w.add("", 1, {}), std::invalid_argument);
    EXPECT_THROW(w.add("TWO WORDS", 1, {}), std::invalid_argument);
}

// Cuts the archive at each length from 0 to one byte short. Even a missing last byte of resource
// data must be noticed, not just a cut through the table.
TEST(ResourceArchive, RefusesEveryTruncation)
{
    const auto bytes = sample_archive();
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        // Declared inside the loop, so a message left by an earlier prefix cannot satisfy the
        // check below.
        std::string error;
        EXPECT_FALSE(ResourceArchive::parse(std::span(bytes).first(n), &error)) << "prefix " << n;
        EXPECT_FALSE(error.empty());
    }
}

TEST(ResourceArchive, RefusesDamagedTables)
{
    struct Case {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> patch;
        const char* message;
    };
    // Layout of the sample: magic(8) count(4), first entry: len(1) "DDS" id(4) offset(4) size(4).
    const Case cases[] = {
        {"bad magic", 0, {'X'}, "magic"},
        {"huge count", 8, {0xFF, 0xFF, 0xFF, 0x7F}, "too short"},
        {"entry past the end", 12 + 1 + 3 + 4, {0xF0, 0xFF, 0xFF, 0xFF}, "outside"},
        {"size past the end", 12 + 1 + 3 + 8, {0xFF, 0xFF, 0x00, 0x00}, "outside"},
        {"empty type", 12, {0}, "type"},
        {"control character in type", 13, {0x01}, "type"},
        {"duplicate key", 12 + 1 + 3 + 4 + 4 + 4 + 1 + 3, {107, 0, 0, 0}, "two entries"},
    };
    for (const Case& c : cases) {
        // A fresh archive for each row, so only one field is damaged at a time. The furthest patch
        // ends at byte 36, still inside the table.
        auto bytes = sample_archive();
        std::memcpy(bytes.data() + c.offset, c.patch.data(), c.patch.size());
        std::string error;
        EXPECT_FALSE(ResourceArchive::parse(bytes, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(AppendedArchive, RoundTripsThroughACopyOfAProgram)
{
    TempDir dir;
    // The literal is split because a hex escape takes every hex digit that follows, and the E of
    // ELF would be read as part of it.
    const auto program = bytes_of(
        "\x7f"
        "ELF pretend program");
    const auto archive = sample_archive();
    const auto saver = dir.path() / "saver";
    platform::write_program_with_archive(saver, program, archive);
    // The copy is meant to be started as a program, so the owner's execute bit must be set.
    EXPECT_NE(std::filesystem::status(saver).permissions() & std::filesystem::perms::owner_exec, std::filesystem::perms::none);

    std::string error;
    auto appended = platform::read_appended_archive(saver, &error);
    ASSERT_TRUE(appended) << error;
    EXPECT_EQ(*appended, archive);
    // Both the archive and its trailer are gone, leaving exactly the bytes that were packed.
    EXPECT_EQ(platform::read_file_without_appended_archive(saver), program);

    // Packing the packed copy again replaces the archive rather than stacking a second one.
    const auto again = dir.path() / "saver2";
    // The packed copy is stripped before it is packed again. If anything of the first archive were
    // left, the next check would find more than `program`.
    platform::write_program_with_archive(again, platform::read_file_without_appended_archive(saver), bytes_of("other"));
    EXPECT_EQ(platform::read_file_without_appended_archive(again), program);
}

TEST(AppendedArchive, AbsentOrInconsistentTrailerGivesNothing)
{
    TempDir dir;
    const auto plain = dir.path() / "plain";
    write_file(plain, bytes_of("just a program, no trailer at all"));
    std::string error;
    EXPECT_FALSE(platform::read_appended_archive(plain, &error));
    // A file without a trailer is an ordinary case: no archive, and no error text either.
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(platform::read_appended_archive(dir.path() / "missing", &error));

    // A trailer whose size reaches before the start of the file.
    auto lying = bytes_of("abc");
    // The trailer ends in the magic with an 8-byte size before it. All ones claims far more than
    // the three bytes in front.
    for (int i = 0; i < 8; ++i) lying.push_back(std::byte{0xFF});
    for (char c : platform::appended_archive_magic) lying.push_back(static_cast<std::byte>(c));
    const auto bad = dir.path() / "bad";
    write_file(bad, lying);
    EXPECT_FALSE(platform::read_appended_archive(bad, &error));
    EXPECT_NE(error.find("more bytes"), std::string::npos);
    // A trailer that does not add up is not cut off; the file comes back at its full length.
    EXPECT_EQ(platform::read_file_without_appended_archive(bad).size(), lying.size());
}

TEST(ProgramResources, AppendedEntriesTakePrecedenceOverBuiltInOnes)
{
    const auto built_in = sample_archive();
    ResourceArchiveWriter w;
    w.add("DDS", 107, bytes_of("packed document"));
    // Only DDS 107 is in both archives. The lookups that follow show that the packed one wins for
    // that key, while the others still come from the built-in archive, and that an unknown string
    // id gives an empty string.
    platform::ProgramResources resources(built_in, w.finish());
    EXPECT_EQ(text_of(resources.find("DDS", 107)), "packed document");
    EXPECT_EQ(text_of(resources.find("DDS", 2)), "noise");
    EXPECT_EQ(resources.string(1000), "Vistaloom");
    EXPECT_EQ(resources.string(4242), "");
    EXPECT_TRUE(resources.problem().empty());
}

TEST(ProgramResources, DamagedAppendedArchiveLeavesTheBuiltInOnes)
{
    const auto built_in = sample_archive();
    platform::ProgramResources resources(built_in, bytes_of("VLXRSRC1 but then garbage"));
    // The damage is reported through problem() rather than by an exception, so the object stays
    // usable and still answers from the built-in archive.
    EXPECT_NE(resources.problem().find("appended"), std::string::npos);
    EXPECT_EQ(text_of(resources.find("DDS", 107)), "document");
}

TEST(BuiltInResources, CarryTheStringTableAndTheNoisePicture)
{
    const auto& resources = platform::program_resources();
    EXPECT_TRUE(resources.problem().empty()) << resources.problem();
    EXPECT_EQ(resources.string(1000), "Vistaloom");
    EXPECT_EQ(resources.string(2108), "Could not load required media.");
    EXPECT_EQ(resources.string(2112), "No preview available");
    const auto noise = resources.find(platform::resource_types::dds, core::resource_ids::noise_picture);
    // A PNG file opens with an 8-byte signature whose bytes 1 to 3 spell "PNG". The size has to be
    // checked first, because subspan must not reach past the end.
    ASSERT_GT(noise.size(), 8u);
    EXPECT_EQ(text_of(noise.subspan(1, 3)), "PNG");
}

}  // namespace
