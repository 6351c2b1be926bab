// The document loader: header, root and resource items, and clear errors for documents that
// cannot be read whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "document/buffer_writer.h"
#include "document/record_writer.h"
#include "document/sample_document.h"

namespace {

using document::DocumentError;
using sample::SampleDocument;

// Copies the characters as they are, with no marker or length in front, so the result is not a
// string as the stream stores it.
std::vector<std::byte> as_bytes(std::string_view text)
{
    std::vector<std::byte> out;
    for (const char c : text) out.push_back(static_cast<std::byte>(c));
    return out;
}

class LoaderTest : public testing::Test {
protected:
    // Items are created by looking up their stored names, so the classes must be registered before
    // a load. This runs before each test, which is fine because registering again adds nothing.
    void SetUp() override { sample::register_sample_classes(); }

    static SampleDocument load(std::span<const std::byte> bytes)
    {
        return document::load_document<sample::SampleRoot, sample::SampleResources>(bytes);
    }
};

TEST_F(LoaderTest, ReadsTheRootAndTheResourceItems)
{
    const SampleDocument doc = load(sample::make_sample_document());
    ASSERT_EQ(doc.root->items.size(), 3u);
    // The third item is the outer group, holding the inner group and a leaf. A dynamic_cast to a
    // reference throws if the class is wrong, so the test fails there instead of reading a wrong
    // object.
    const auto& groups = dynamic_cast<const sample::SampleGroup&>(*doc.root->items[2]);
    ASSERT_EQ(groups.children.size(), 2u);
    EXPECT_EQ(dynamic_cast<const sample::SampleGroup&>(*groups.children[0]).children.size(), 1u);
    ASSERT_EQ(doc.resources->files.size(), 2u);
    EXPECT_EQ(doc.resources->files[0].module, u"common_res.dll");
    EXPECT_EQ(doc.resources->files[1].file_name, u"/home/user/picture.png");
    EXPECT_EQ(doc.resources->frame_times, (std::vector<float>{0.1f, 0.2f, 0.4f}));
}

TEST_F(LoaderTest, AnyHeaderTextIsAccepted)
{
    auto bytes = sample::make_sample_document();
    // The header string starts with three marker bytes and one length byte, so byte 4 is the low
    // half of its first character.
    bytes[4] = std::byte{'Q'};  // "QLX v 4.0.0"
    EXPECT_EQ(load(bytes).root->items.size(), 3u);
}

TEST_F(LoaderTest, EveryTruncationIsAClearError)
{
    const auto bytes = sample::make_sample_document();
    EXPECT_THROW(load({}), DocumentError);
    // The last round drops a single byte. A short stream read does not throw, it only marks the
    // buffer as ended, so the load itself has to turn that into an error.
    for (std::size_t size = 1; size < bytes.size(); ++size) {
        EXPECT_THROW(load(std::span(bytes).first(size)), DocumentError) << "document cut to " << size << " bytes";
    }
}

TEST_F(LoaderTest, ErrorSaysWhatAndWhere)
{
    EXPECT_THROW(load(as_bytes("not a document at all")), DocumentError);
    try {
        const auto bytes = sample::make_sample_document();
        // The header takes 4 + 2 * 11 = 26 bytes, so a cut at 100 falls behind it, among the
        // records.
        load(std::span(bytes).first(100));
        FAIL();
    } catch (const DocumentError& error) {
        EXPECT_LE(error.offset(), 100u);
        EXPECT_NE(std::string(error.what()).find("ends before"), std::string::npos) << error.what();
    }
}

}  // namespace

namespace {

// Writes the seed corpus of fuzz_document into $VISTALOOM_SEED_DIR. Run it by hand after the
// format or the sample classes change: with VISTALOOM_SEED_DIR=tests/fuzz/corpus/fuzz_document,
// run document_tests --gtest_also_run_disabled_tests --gtest_filter='*WriteFuzzSeeds'.
TEST_F(LoaderTest, DISABLED_WriteFuzzSeeds)
{
    // Must be checked before `save` uses it: building a path from a null pointer is undefined.
    const char* dir = std::getenv("VISTALOOM_SEED_DIR");
    ASSERT_NE(dir, nullptr) << "set VISTALOOM_SEED_DIR";
    // The directory must exist, since ofstream creates none. Binary mode keeps newline bytes from
    // being translated, and the temporary closes the file at the end of the statement.
    const auto save = [&](const char* name, std::span<const std::byte> bytes) {
        std::ofstream(std::filesystem::path(dir) / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    const auto full = sample::make_sample_document();
    save("valid_sample", full);
    save("valid_files", sample::make_document_with_files(3, 40));
    save("valid_empty", document::save_document(sample::SampleRoot{}, sample::SampleResources{}));
    save("truncated_half", std::span(full).first(full.size() / 2));
    // 13 bytes are the 4 bytes before the text plus four and a half characters, so the cut also
    // splits a code unit.
    save("truncated_in_header", std::span(full).first(13));

    document::BufferWriter unknown;
    unknown.write_string(ds_string(document::kDocumentHeader));
    document::write_frame(unknown, u"SampleRoot", 1);
    // Announces two items: a good leaf, so that reading is well under way, and then a frame whose
    // class is not registered.
    unknown.write_int(2);
    sample::make_leaf(1)->write(unknown);
    document::write_frame(unknown, u"NoSuchClass", 1);
    save("unknown_class", unknown.bytes());

    document::BufferWriter deep;
    deep.write_string(ds_string(document::kDocumentHeader));
    document::write_frame(deep, u"SampleRoot", 1);
    deep.write_int(1);
    // Each group announces one child and the innermost one has none to offer. The count has to
    // stay above RecordReader::kMaxDepth for the seed to reach the depth limit.
    for (int i = 0; i < 80; ++i) {
        document::write_frame(deep, u"SampleGroup", 1);
        deep.write_int(1);
    }
    save("too_deep", deep.bytes());
}

}  // namespace
