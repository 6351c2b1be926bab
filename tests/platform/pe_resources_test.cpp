// The PE resource reader: what it finds in files the tests build, and how it refuses damaged
// ones.
#include <gtest/gtest.h>

#include <string>

#include "platform/module_file.h"
#include "platform/pe_resources.h"
#include "support/pe_writer.h"

namespace {

using platform::PeName;
using platform::PeResources;

// Turns found bytes into a string so that expectations can compare and print them; an absent entry
// becomes an empty string. The tests build small PE files in memory with PeWriter, look entries up
// through PeResources and ModuleFile, and then patch single fields of a good file using the
// offsets the writer reports. Parsing a damaged file must return nothing and explain why in the
// error text.
std::string text(std::span<const std::byte> bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

TEST(PeResources, FindsTypesAndEntriesByNameOrNumberInBothFormats)
{
    // The same resources go through the 32-bit and the PE32+ layout, whose headers differ in size.
    for (const bool plus : {false, true}) {
        const auto file = test_support::PeWriter()
                              .add("DDS", 107, test_support::bytes_of("document"))
                              .add("dds", 2, test_support::bytes_of("noise"))
                              .add(platform::pe_rt_rcdata, 90, test_support::bytes_of("effect"))
                              .add_named("DDS", "LOGO", test_support::bytes_of("named"))
                              .finish(plus);
        std::string error;
        const auto pe = PeResources::parse(file.bytes, &error);
        ASSERT_TRUE(pe) << error;
        EXPECT_EQ(pe->pe32_plus(), plus);
        EXPECT_EQ(text(pe->find(PeName::text("dds"), PeName::number(107))), "document") << "type names ignore case";
        EXPECT_EQ(text(pe->find(PeName::text("DDS"), PeName::number(2))), "noise");
        EXPECT_EQ(text(pe->find(PeName::number(10), PeName::number(90))), "effect");
        // Entry names ignore case too: it was stored as LOGO.
        EXPECT_EQ(text(pe->find(PeName::text("DDS"), PeName::text("logo"))), "named");
        // A missing entry is an empty span, not an error.
        EXPECT_TRUE(pe->find(PeName::text("DDS"), PeName::number(3)).empty());

        const auto module = platform::ModuleFile::parse(file.bytes, "'test.dll'");
        EXPECT_EQ(text(module.find("RCDATA", 90)), "effect") << "RCDATA is the numbered type 10";
        EXPECT_EQ(text(module.find("DDS", 107)), "document");
    }
}

TEST(PeResources, OnlyTheMzAndPeSignaturesMakeAPeFile)
{
    const auto file = test_support::PeWriter().add("DDS", 1, test_support::bytes_of("x")).finish();
    EXPECT_TRUE(platform::looks_like_pe(file.bytes));
    auto no_pe = file.bytes;
    // Overwrites the first letter of the PE signature while leaving the MZ mark in place, so MZ
    // alone is not enough.
    no_pe[0x40] = std::byte{'X'};
    EXPECT_FALSE(platform::looks_like_pe(no_pe));
    // Right mark, but too short to hold the offset of the PE header.
    EXPECT_FALSE(platform::looks_like_pe(test_support::bytes_of("MZ")));
    EXPECT_FALSE(platform::looks_like_pe({}));
}

// Each damaged file ends with its reason, never a crash, a hang or a read past the end.
TEST(PeResources, DamagedFilesAreRefusedWithTheirReason)
{
    const auto good =
        test_support::PeWriter().add("DDS", 107, test_support::bytes_of("document")).add("DDS", 5, test_support::bytes_of("p")).finish();
    // Takes the bytes by value, so each case damages its own copy of the good file. The number is
    // stored low byte first: 0x80000000 becomes 00 00 00 80.
    auto put32 = [](std::vector<std::byte> bytes, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = std::byte(v >> (8 * i) & 0xFF);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::byte> bytes;
        const char* reason;
    };
    // Offset 0x3C holds the position of the PE header. A resource directory has a 16-byte header
    // followed by 8-byte entries, so root + 20 is the offset field of the first entry; its high
    // bit means a subdirectory, and offset 0 leads back to the root. The word at root + 12 packs
    // two entry counts, and 0xFFFF0000 claims 65535 numbered entries. The same high bit in a
    // language entry, already on the third level, asks for a fourth.
    const Case cases[] = {
        {"cut in the headers", {good.bytes.begin(), good.bytes.begin() + 0x60}, "past the end"},
        {"cut in the resources", {good.bytes.begin(), good.bytes.end() - 8}, "past the end of the file"},
        {"PE header past the end", put32(good.bytes, 0x3C, 0xFFFFFFF0u), "no PE signature"},
        {"resource RVA past every section", put32(good.bytes, good.resource_data_directory, 0x7FFF0000u), "outside every section"},
        {"resource size past its section", put32(good.bytes, good.resource_data_directory + 4, 0x10000000u), "past the end of its section"},
        {"a directory that contains itself", put32(good.bytes, good.root_directory + 20, 0x80000000u), "loop"},
        {"more entries than the directory holds", put32(good.bytes, good.root_directory + 12, 0xFFFF0000u),
         "outside the resource directory"},
        {"a fourth level", put32(good.bytes, good.first_language_entry + 4, 0x80000000u), "more than three levels"},
        {"data RVA past the end", put32(good.bytes, good.first_data_entry, 0x00FFFFF0u), "outside every section"},
        {"data size past the end", put32(good.bytes, good.first_data_entry + 4, 0xFFFFFFF0u), "past the end of its section"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(PeResources::parse(c.bytes, &error)) << c.name;
        // The reason is compared as well, so a file refused by a different check than the intended
        // one fails the test.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
