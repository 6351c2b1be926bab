// document/sample_document.h (tests): small record classes that exercise the document core.
//
// They stand in for the scene classes: a family of items registered by name (a leaf holding
// every primitive, a derived class with a base level and parameters, a group that nests a
// list of items), and two fixed-class items in the places of the root and the resource
// manager. Tests, the fuzz target and the benchmark build documents with them.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "document/document_loader.h"
#include "document/ds_iof_item.h"
#include "document/record_reader.h"
#include "params/file_link.h"
#include "params/media_rectangle.h"
#include "params/scaled_param.h"
#include "core/resource_ids.h"

namespace sample {

// The family base ("sample items").
class SampleItem : public DS_IOF_Item {};

// Every primitive of the stream. Version 2 adds `extra`.
class SampleLeaf : public SampleItem {
public:
    static constexpr std::int32_t kVersion = 2;

    ds_string text;
    std::int64_t stamp = 0;
    float ratio = 0.0f;
    document::Point where;
    std::int32_t count = 0;
    std::uint32_t flags = 0;
    std::uint8_t level = 0;
    bool enabled = false;
    std::int32_t legacy = 0;
    platform::Guid id;
    document::NamedBlob blob;
    std::int32_t extra = -1;  // version 2 and later

    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
};

// A class whose record holds its base level's complete record, then parameters, listed once
// as its fields.
class SampleDerived : public SampleLeaf {
public:
    DS_ImageFileLink picture{params::FileKey::authoring_resource(core::resource_ids::layer_background)};
    MediaRectangle area;
    UINTSclaleTo<float> zoom{120, 0.01f};

    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void fields(params::FieldList& f);
};

// Nests a list of items of its own family.
class SampleGroup : public SampleItem {
public:
    std::vector<std::shared_ptr<SampleItem>> children;

    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
};

// In the root's place: a list of items.
class SampleRoot : public DS_IOF_Item {
public:
    std::vector<std::shared_ptr<SampleItem>> items;

    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
};

// In the resource manager's place: embedded files and a list of frame times.
class SampleResources : public DS_IOF_Item {
public:
    std::vector<document::FileRecord> files;
    std::vector<float> frame_times;

    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
};

using SampleDocument = document::Document<SampleRoot, SampleResources>;

// Registers SampleLeaf, SampleDerived and SampleGroup in the SampleItem family (idempotent).
void register_sample_classes();

// A leaf with every field set to something other than its default.
std::shared_ptr<SampleLeaf> make_leaf(int seed);

// A document with a bit of everything: leaves, a derived item, nested groups, files.
std::vector<std::byte> make_sample_document();

// A document whose resources hold `file_count` files of `file_size` bytes each.
std::vector<std::byte> make_document_with_files(std::size_t file_count, std::size_t file_size);

}  // namespace sample
