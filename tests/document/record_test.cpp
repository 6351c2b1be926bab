// Record framing and the class registry: polymorphic, fixed-class and base-level records,
// lists, versions, and what happens with names and shapes the registry does not expect.
#include <gtest/gtest.h>

#include "document/buffer_writer.h"
#include "document/record_writer.h"
#include "document/sample_document.h"

namespace {

using document::BufferWriter;
using document::DocumentError;
using sample::SampleItem;

// A second family, to show that a name is only found in the family it was registered in.
class OtherItem : public DS_IOF_Item {
public:
    // Nothing to read, because the record consists of its frame alone.
    void read(document::RecordReader&, std::int32_t) {}
    void write(DS_IOF_Virtual& out) const override { document::write_frame(out, u"OtherItem", 1); }
};

class RecordTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The registries outlive a test, so this relies on repeated registration being harmless.
        // OtherItem is given as both the class and the family, which makes it a family of its own.
        sample::register_sample_classes();
        document::register_class<OtherItem, OtherItem>(u"OtherItem");
    }

    // Reads with a fresh reader over what `out` holds.
    template <class Read>
    void read(const BufferWriter& out, Read&& read_with)
    {
        ResourceBuffer buffer(out.bytes());
        DS_IOF_R<ResourceBuffer> stream(buffer);
        document::RecordReader records(stream);
        read_with(records);
        // The buffer dies with this call, so its position and end flag are kept in the fixture for
        // checks made after the callback has returned.
        consumed_ = buffer.offset();
        ended_ = buffer.ended();
    }

    std::size_t consumed_ = 0;
    bool ended_ = false;
};

TEST_F(RecordTest, PolymorphicRecordIsFoundOnlyInItsFamilyAndByExactName)
{
    BufferWriter out;
    sample::make_leaf(4)->write(out);
    read(out, [](document::RecordReader& in) {
        const auto item = in.read_polymorphic<SampleItem>();
        const auto* leaf = dynamic_cast<const sample::SampleLeaf*>(item.get());
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->text, u"leaf 4");
        EXPECT_EQ(leaf->extra, 42);
    });
    // All bytes used up means that the reader and the writer agree on the length of the record,
    // not just on the fields compared above.
    EXPECT_EQ(consumed_, out.bytes().size());

    // These records are bare frames: the lookup has to fail on the name, before a body would be
    // needed. The exact name is tried in the wrong family, and the two with changed case in the
    // right one.
    for (const char16_t* name : {u"SampleLeaf", u"sampleleaf", u"SAMPLELEAF"}) {
        BufferWriter named;
        document::write_frame(named, name, 1);
        read(named, [&](document::RecordReader& in) {
            if (name == std::u16string_view(u"SampleLeaf")) {
                EXPECT_THROW(in.read_polymorphic<OtherItem>(), DocumentError) << "found in the wrong family";
            } else {
                EXPECT_THROW(in.read_polymorphic<SampleItem>(), DocumentError) << "found despite its case";
            }
        });
    }
}

TEST_F(RecordTest, UnknownClassInAListStopsTheLoadAndNamesTheClass)
{
    BufferWriter out;
    // A frame holds a name and a version but no length, so a reader cannot tell where an unknown
    // record ends and cannot step over it to the third item.
    out.write_int(3);
    sample::make_leaf(1)->write(out);
    document::write_frame(out, u"DS_NoSuchClass", 1);
    sample::make_leaf(2)->write(out);
    read(out, [](document::RecordReader& in) {
        std::vector<std::shared_ptr<SampleItem>> list;
        try {
            in.read_polymorphic_list(list);
            FAIL() << "an unknown class was read past";
        } catch (const DocumentError& error) {
            EXPECT_NE(std::string(error.what()).find("DS_NoSuchClass"), std::string::npos) << error.what();
        }
        // Items are appended as they are read and not taken back on failure, so the first leaf
        // remains in the caller's list.
        EXPECT_EQ(list.size(), 1u);
    });
}

TEST_F(RecordTest, ListCountsThatCannotBeTrustedReadNothing)
{
    struct Case {
        const char* name;
        std::int32_t count;
        bool ends_stream;
    };
    for (const Case c : {Case{"zero", 0, false}, Case{"negative", -5, false}, Case{"larger than the document", 0x7FFFFFFF, true}}) {
        SCOPED_TRACE(c.name);
        BufferWriter out;
        // The leaf behind the count is there to be left alone: had the reader trusted the count 0
        // or -5 in some other way, it would have moved past these first 4 bytes.
        out.write_int(c.count);
        sample::make_leaf(1)->write(out);
        read(out, [](document::RecordReader& in) {
            std::vector<std::shared_ptr<SampleItem>> list;
            in.read_polymorphic_list(list);
            EXPECT_TRUE(list.empty());
        });
        // A count that the remaining bytes cannot hold ends the stream, while zero and negative
        // counts simply mean an empty list and leave the stream usable.
        EXPECT_EQ(ended_, c.ends_stream);
        if (!c.ends_stream) {
            EXPECT_EQ(consumed_, 4u);
        }
    }
}

TEST_F(RecordTest, FixedClassRecordIgnoresItsStoredName)
{
    BufferWriter out;
    // The misspelt name is registered nowhere. read_fixed takes the class from its template
    // argument, so the name is consumed but not looked up.
    document::write_frame(out, u"SampleRooot", 1);
    out.write_int(1);
    sample::make_leaf(9)->write(out);
    read(out, [](document::RecordReader& in) {
        const auto root = in.read_fixed<sample::SampleRoot>();
        ASSERT_EQ(root->items.size(), 1u);
        EXPECT_EQ(static_cast<const sample::SampleLeaf&>(*root->items[0]).text, u"leaf 9");
    });
}

TEST_F(RecordTest, VersionSelectsTheFieldsAndOlderRecordsKeepDefaults)
{
    // A version-1 leaf has no `extra`; what follows it must still be read in step.
    auto leaf = sample::make_leaf(5);
    BufferWriter full;
    leaf->write(full);
    BufferWriter out;
    document::write_frame(out, u"SampleLeaf", 1);
    const auto& bytes = full.bytes();
    // Turns a version-2 record into a version-1 one: skip its frame of 4 + 20 + 4 = 28 bytes and
    // drop the last 4, which are `extra`. This works only while `extra` is the last field written.
    const std::size_t frame = 4 + 2 * 10 + 4;  // "SampleLeaf" and the version
    out.write_raw(std::span(bytes).subspan(frame, bytes.size() - frame - 4));
    // A marker right behind the record. If the reader took `extra` regardless of the version, it
    // would swallow this value and the read below would fail.
    out.write_int(0x600DF00D);
    read(out, [](document::RecordReader& in) {
        const auto item = in.read_polymorphic<SampleItem>();
        EXPECT_EQ(static_cast<const sample::SampleLeaf&>(*item).extra, -1);
        EXPECT_EQ(in.read_int(), 0x600DF00D);
    });
}

TEST_F(RecordTest, BaseLevelIsReadIntoTheSameObject)
{
    sample::SampleDerived original;
    original.text = u"base text";
    // Stored only by version 2 of the leaf. The derived record is itself version 1, so getting 3
    // back shows that the base level is read by its own version.
    original.extra = 3;
    original.picture.store_without_notify(params::FileKey{u"lake.jpg", 99});
    original.area.left.set_value(-10);
    original.zoom.set_value(200);
    BufferWriter out;
    original.write(out);
    read(out, [](document::RecordReader& in) {
        const auto item = in.read_polymorphic<SampleItem>();
        const auto& derived = dynamic_cast<const sample::SampleDerived&>(*item);
        EXPECT_EQ(derived.text, u"base text");
        EXPECT_EQ(derived.extra, 3);
        EXPECT_EQ(derived.picture.key(), (params::FileKey{u"lake.jpg", 99}));
        EXPECT_EQ(derived.area.left.value(), -10);
        // The stored 200 times the scale 0.01 gives 2.0.
        EXPECT_FLOAT_EQ(derived.zoom.output(), 2.0f);
    });
    EXPECT_EQ(consumed_, out.bytes().size());
}

TEST_F(RecordTest, RegisteringTwiceKeepsOneEntry)
{
    // SetUp has already registered the classes, so this count includes them and must not change.
    const std::size_t before = document::ClassRegistry<SampleItem>::instance().size();
    sample::register_sample_classes();
    EXPECT_EQ(document::ClassRegistry<SampleItem>::instance().size(), before);
}

TEST_F(RecordTest, DeepNestingFailsCleanlyInsteadOfExhaustingTheStack)
{
    // Groups nested far deeper than any document needs: each holds one more group.
    BufferWriter out;
    // Each level recurses from read_polymorphic through SampleGroup::read into the list reader and
    // back. At 34 bytes a group the input is only about 3.4 MB, so its size alone does not limit
    // the depth.
    constexpr int kDepth = 100000;
    for (int i = 0; i < kDepth; ++i) {
        document::write_frame(out, u"SampleGroup", 1);
        out.write_int(1);
    }
    read(out, [](document::RecordReader& in) { EXPECT_THROW(in.read_polymorphic<SampleItem>(), DocumentError); });

    // Nesting within the limit reads.
    BufferWriter shallow;
    constexpr int kAllowed = document::RecordReader::kMaxDepth;
    // kAllowed - 1 groups with one child each, plus the empty group below, make exactly kMaxDepth
    // levels, so the limit itself is still allowed.
    for (int i = 0; i < kAllowed - 1; ++i) {
        document::write_frame(shallow, u"SampleGroup", 1);
        shallow.write_int(1);
    }
    document::write_frame(shallow, u"SampleGroup", 1);
    shallow.write_int(0);
    read(shallow, [](document::RecordReader& in) { EXPECT_NE(in.read_polymorphic<SampleItem>(), nullptr); });
    EXPECT_FALSE(ended_);
}

TEST_F(RecordTest, WritingWhatWasReadGivesTheSameBytes)
{
    const auto document = sample::make_sample_document();
    const auto loaded = document::load_document<sample::SampleRoot, sample::SampleResources>(document);
    // Holds because the sample is written in the current versions. A record of an older version
    // would come back longer, since write emits the newest layout.
    EXPECT_EQ(document::save_document(*loaded.root, *loaded.resources), document);
}

}  // namespace
