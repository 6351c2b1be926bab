// The document loader: header, root and resource items, and clear errors for documents that
// cannot be read whole.
#include <gtest/gtest.h>

#include "document/buffer_writer.h"
#include "document/sample_document.h"

namespace {

using document::DocumentError;
using sample::SampleDocument;

std::vector<std::byte> as_bytes(std::string_view text)
{
    std::vector<std::byte> out;
    for (const char c : text) out.push_back(static_cast<std::byte>(c));
    return out;
}

class LoaderTest : public testing::Test {
protected:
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
    bytes[4] = std::byte{'Q'};  // "QLX v 4.0.0"
    EXPECT_EQ(load(bytes).root->items.size(), 3u);
}

TEST_F(LoaderTest, EveryTruncationIsAClearError)
{
    const auto bytes = sample::make_sample_document();
    EXPECT_THROW(load({}), DocumentError);
    for (std::size_t size = 1; size < bytes.size(); ++size) {
        EXPECT_THROW(load(std::span(bytes).first(size)), DocumentError) << "document cut to " << size << " bytes";
    }
}

TEST_F(LoaderTest, ErrorSaysWhatAndWhere)
{
    EXPECT_THROW(load(as_bytes("not a document at all")), DocumentError);
    try {
        const auto bytes = sample::make_sample_document();
        load(std::span(bytes).first(100));
        FAIL();
    } catch (const DocumentError& error) {
        EXPECT_LE(error.offset(), 100u);
        EXPECT_NE(std::string(error.what()).find("ends before"), std::string::npos) << error.what();
    }
}

}  // namespace
