/*
 * Gives a family of small record classes their stored form and builds filled documents from them.
 * A record starts with its class name and version, followed by the fields; read is handed the
 * version and must take the fields in the order write put them, since nothing in the stream labels
 * them. Lists store whole records, so a group's read goes back through the class registry for its
 * children. The names written must therefore match those in register_sample_classes, which has to
 * run before such a document is loaded. The make_ functions fill objects in memory and pass them
 * to save_document.
 */
#include "document/sample_document.h"

#include "document/document_loader.h"
#include "document/record_writer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"

namespace sample {

void SampleLeaf::read(document::RecordReader& in, std::int32_t version)
{
    auto& stream = in.stream();
    stream.read_string(text);
    stream.read_int64(stamp);
    stream.read_float(ratio);
    stream.read_point(where);
    stream.read_int(count);
    stream.read_uint(flags);
    stream.read_byte(level);
    stream.read_bool(enabled);
    stream.read_long(legacy);
    // Goes through the record reader, not the stream, because a GUID is stored as braced text and
    // has to be parsed.
    id = in.read_guid();
    stream.read_named_blob(blob);
    // A version-1 record ends with the blob, so `extra` keeps its default of -1. Reading on
    // regardless would take the first 4 bytes of whatever follows.
    if (version >= 2) stream.read_int(extra);
}

void SampleLeaf::write(DS_IOF_Virtual& out) const
{
    document::write_frame(out, u"SampleLeaf", kVersion);
    out.write_string(text);
    out.write_int64(stamp);
    out.write_float(ratio);
    out.write_point(where);
    out.write_int(count);
    out.write_uint(flags);
    out.write_byte(level);
    out.write_bool(enabled);
    out.write_long(legacy);
    document::write_guid(out, id);
    out.write_named_blob(blob);
    // Written unconditionally, to match the kVersion in the frame. A new field belongs after this
    // one, with a higher kVersion and a version test in read.
    out.write_int(extra);
}

void SampleDerived::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void SampleDerived::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"SampleDerived", 1, *this); }

// Serves both directions, through read_fields and write_fields, so the order here is the stored
// order and changing it breaks existing records.
void SampleDerived::fields(params::FieldList& f)
{
    // Puts a complete SampleLeaf record, with its own name and version, ahead of the parameters.
    f.base<SampleLeaf>(*this);
    f.link("picture", picture, params::KeyKind::Picture);
    f.group("area", area);
    f.param("zoom", zoom, params::Apply::notify);
}

void SampleGroup::read(document::RecordReader& in, std::int32_t) { in.read_polymorphic_list(children); }

void SampleGroup::write(DS_IOF_Virtual& out) const
{
    document::write_frame(out, u"SampleGroup", 1);
    document::write_record_list(out, children);
}

void SampleRoot::read(document::RecordReader& in, std::int32_t) { in.read_polymorphic_list(items); }

void SampleRoot::write(DS_IOF_Virtual& out) const
{
    document::write_frame(out, u"SampleRoot", 1);
    document::write_record_list(out, items);
}

void SampleResources::read(document::RecordReader& in, std::int32_t version)
{
    // A file record is at least an id, two empty strings and an empty blob: 16 bytes.
    in.read_list(16, [&] { files.push_back(in.read_file_record()); });
    // 4 bytes is the size of one stored float. A version-1 record has no such list and leaves
    // frame_times empty.
    if (version >= 2) in.read_list(4, [&] { frame_times.push_back(in.read_float()); });
}

void SampleResources::write(DS_IOF_Virtual& out) const
{
    document::write_frame(out, u"SampleResources", 2);
    document::write_list(out, files, [&](const document::FileRecord& file) { out.write_file_record(file); });
    document::write_list(out, frame_times, [&](float time) { out.write_float(time); });
}

void register_sample_classes()
{
    // SampleRoot and SampleResources are not registered because load_document gets their classes
    // as template arguments.
    document::register_class<SampleLeaf, SampleItem>(u"SampleLeaf");
    document::register_class<SampleDerived, SampleItem>(u"SampleDerived");
    document::register_class<SampleGroup, SampleItem>(u"SampleGroup");
}

std::shared_ptr<SampleLeaf> make_leaf(int seed)
{
    auto leaf = std::make_shared<SampleLeaf>();
    leaf->text = u"leaf " + document::from_utf8(std::to_string(seed));
    // Negative and wider than 32 bits, so losing the upper half would show.
    leaf->stamp = -1234567890123LL * seed;
    // Multiples of a quarter are exact in binary, so they can be compared for equality.
    leaf->ratio = 0.25f * static_cast<float>(seed);
    leaf->where = {seed, -seed};
    leaf->count = -seed;
    // The top bit is set, so the value would turn negative if it were handled as signed.
    leaf->flags = 0xF0000000u + static_cast<std::uint32_t>(seed);
    // Fits a byte for seeds from 0 to 55; seed 56 gives 256, which wraps to 0.
    leaf->level = static_cast<std::uint8_t>(200 + seed);
    leaf->enabled = true;
    leaf->legacy = 7 * seed;
    leaf->id = platform::Guid{0x12345678u + static_cast<std::uint32_t>(seed), 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    leaf->blob = {{std::byte{1}, std::byte{0}, std::byte{0xFF}}, u"mask.dds"};
    leaf->extra = 42;
    return leaf;
}

std::vector<std::byte> make_sample_document()
{
    SampleRoot root;
    root.items.push_back(make_leaf(1));
    auto derived = std::make_shared<SampleDerived>();
    derived->text = u"derived";
    derived->picture.store_without_notify(params::FileKey{u"C:\\pictures\\lake.jpg", 1700000000});
    derived->area.right.set_value(640);
    derived->area.bottom.set_value(480);
    derived->zoom.set_value(150);
    root.items.push_back(derived);
    auto inner = std::make_shared<SampleGroup>();
    // The third root item nests two levels: the outer group holds the inner one, with leaf 2, and
    // then leaf 3. The loader tests rely on this shape and on there being three items.
    inner->children.push_back(make_leaf(2));
    auto outer = std::make_shared<SampleGroup>();
    outer->children.push_back(inner);
    outer->children.push_back(make_leaf(3));
    root.items.push_back(outer);

    SampleResources resources;
    // The two files cover both ways of naming one: by id and module with no file name, and by file
    // name alone.
    resources.files.push_back({62, u"common_res.dll", {std::byte{'D'}, std::byte{'D'}, std::byte{'S'}}, u""});
    resources.files.push_back({0, u"", {std::byte{0x89}, std::byte{'P'}}, u"/home/user/picture.png"});
    resources.frame_times = {0.1f, 0.2f, 0.4f};
    return document::save_document(root, resources);
}

std::vector<std::byte> make_document_with_files(std::size_t file_count, std::size_t file_size)
{
    SampleRoot root;
    root.items.push_back(make_leaf(1));
    SampleResources resources;
    for (std::size_t i = 0; i < file_count; ++i) {
        document::FileRecord file;
        file.file_name = u"picture" + document::from_utf8(std::to_string(i)) + u".png";
        // Each file is filled with its own index, so neighbours differ; the value wraps, and file
        // 256 is filled with 0 again.
        file.data.assign(file_size, std::byte{static_cast<unsigned char>(i)});
        resources.files.push_back(std::move(file));
    }
    return document::save_document(root, resources);
}

}  // namespace sample
