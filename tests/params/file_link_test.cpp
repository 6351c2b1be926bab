// File keys and the link parameters that hold them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "document/buffer_writer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "params/file_link.h"
#include "params/param_binder.h"

namespace {

using params::FileKey;

// Covers what makes two file keys equal, smaller or distinct, and where a stamp comes from: the
// resource number for a module, a running counter for an in-memory file, the modification time for
// a disk file. The last test sends a link through FieldWriter and read_fields into a second link,
// with an owner bound to it, to show that loading changes the key silently while set_value
// notifies.
TEST(FileKey, OrdersByNameThenStampAndKnowsModules)
{
    EXPECT_LT((FileKey{u"a.png", 9}), (FileKey{u"b.png", 1}));
    EXPECT_LT((FileKey{u"a.png", 1}), (FileKey{u"a.png", 2}));
    EXPECT_NE((FileKey{u"a.png", 1}), (FileKey{u"a.png", 2})) << "same path, different stamps";
    for (const auto* name : {u"common_res.dll", u"COMMON_RES.DLL", u"x.y.Dll"})
        EXPECT_TRUE((FileKey{name, 0}.is_module())) << document::to_utf8(name);
    for (const auto* name : {u"common_res.dl", u"dll", u"picture.png", u"a.dll.png", u""})
        EXPECT_FALSE((FileKey{name, 0}.is_module())) << document::to_utf8(name);
}

TEST(FileKey, IsMadeFromAModuleARecordOrAFile)
{
    EXPECT_EQ(FileKey::module_resource(u"common_res.dll", -2).stamp, -2) << "sign-extended";
    EXPECT_EQ(FileKey::from_record({62, u"common_res.dll", {}, u""}), (FileKey{u"common_res.dll", 62}));
    // With no module named in the record, the key takes the file name. Only the difference between
    // the two stamps is checked, because earlier calls in the same process may already have
    // advanced the counter.
    const FileKey first = FileKey::from_record({0, u"", {}, u"painted.dds"});
    const FileKey second = FileKey::from_record({0, u"", {}, u"painted.dds"});
    EXPECT_EQ(first.name, u"painted.dds");
    EXPECT_EQ(second.stamp, first.stamp + 1) << "in-memory files take the next sequence number";

    const auto path = std::filesystem::temp_directory_path() / "vistaloom_file_key_test.png";
    std::ofstream(path) << "x";
    const auto when = std::chrono::sys_seconds(std::chrono::seconds(1700000000));
    // Set after the content is written, since writing would stamp the file with the current time.
    std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(when));
    const FileKey on_disk = FileKey::disk_file(path);
    std::filesystem::remove(path);
    EXPECT_EQ(on_disk.stamp, 1700000000);
    EXPECT_EQ(document::to_utf8(on_disk.name), path.string());
    // A file that cannot be found yields stamp 0 instead of an exception.
    EXPECT_EQ(FileKey::disk_file("/no/such/file.png").stamp, 0);
}

// A record holding one picture link.
struct LinkRecord {
    DS_ImageFileLink& link;
    void fields(params::FieldList& f) { f.link("picture", link, params::KeyKind::Picture); }
};

TEST(FileLink, RecordIsNameThenStampReadWithoutNotifying)
{
    DS_ImageFileLink written(FileKey::module_resource(u"common_res.dll", 5));
    document::BufferWriter out;
    params::FieldWriter writer(out, 0);
    LinkRecord{written}.fields(writer);
    // The name has 14 two-byte characters and four extra bytes, then comes the eight-byte stamp: 4
    // + 28 + 8 = 40.
    EXPECT_EQ(out.bytes().size(), (4u + 2u * 14u) + 8u);

    struct Owner {
        int changes = 0;
        void on_change() { ++changes; }
    } owner;
    DS_ImageFileLink link;
    ParamBinder<Owner> binder(owner);
    // Binding a callback without a value argument does not run it, so the counter is still 0 when
    // the read starts.
    binder.bind(link, &Owner::on_change);
    ResourceBuffer buffer(out.bytes());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    document::RecordReader in(stream);
    LinkRecord record{link};
    params::read_fields(in, 0, record);
    EXPECT_EQ(link.key(), written.key());
    EXPECT_EQ(owner.changes, 0);
    EXPECT_EQ(link.mirror().mirrored(), FileKey{}) << "the mirror hears nothing either";

    link.set_value(FileKey{u"other.png", 3});
    EXPECT_EQ(owner.changes, 1);
    EXPECT_EQ(link.mirror().mirrored(), (FileKey{u"other.png", 3}));
}

}  // namespace
