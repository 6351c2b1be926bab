// document/record_reader.h: the handle through which every class reads its record.
//
// Wraps the document stream and adds what classes need beyond single primitives: values
// returned fresh, GUIDs, record frames (class name, version), the three ways a record occurs
// (polymorphic: looked up by name in a family's registry; fixed-class: the context knows the
// class and the stored name is not compared; base level: read into an existing object), and
// lists with their int32 count.
//
// Hostile documents: a list count is checked against the bytes left before anything is read
// or reserved (a count that cannot fit ends the stream); a negative count reads nothing;
// records may nest at most kMaxDepth deep and a document may hold at most kMaxRecords records;
// a name that the expected family does not know stops the load, because the format has no
// record lengths to skip the unknown fields with. Those failures throw DocumentError. Running
// out of bytes does not throw here: the stream ends, targets keep their values and loops stop;
// the loader reports the short document once its items are read.
//
// Depends on document/ds_iof_r.h, document/class_registry.h, document/document_error.h,
// platform/guid.h. One thread at a time.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/class_registry.h"
#include "document/document_error.h"
#include "document/ds_iof_r.h"
#include "platform/guid.h"

namespace document {

// A class that can be read as a record: default constructible, with a non-virtual
// read(RecordReader&, int32 version) member.
template <class C>
concept RecordClass = std::default_initializable<C> && requires(C& object, RecordReader& in, std::int32_t version)
{
    object.read(in, version);
};

class RecordReader {
public:
    static constexpr int kMaxDepth = 64;                  // nested records (frames) at once
    static constexpr std::size_t kMaxRecords = 1u << 17;  // records in one document; real scenes hold a few thousand
    static constexpr std::size_t kFrameBytes = 8;         // the smallest record: empty name + version

    struct Frame {
        ds_string class_name;
        std::int32_t version = 0;
    };

    explicit RecordReader(DS_IOF_R<ResourceBuffer>& stream) : stream_(&stream) {}

    [[nodiscard]] DS_IOF_Virtual& stream() const { return *stream_; }
    [[nodiscard]] bool ended() const { return stream_->buffer().ended(); }
    [[nodiscard]] std::size_t offset() const { return stream_->buffer().offset(); }

    // Fresh values, for counts and the items of lists: a read past the end gives the type's
    // default. A class's own fields are read in place through its field list instead
    // (params/field_reader.h), so that a cut-short record keeps the class's defaults.
    ds_string read_string() { return read_value<ds_string>(&DS_IOF_Virtual::read_string); }
    std::int64_t read_int64() { return read_value<std::int64_t>(&DS_IOF_Virtual::read_int64); }
    float read_float() { return read_value<float>(&DS_IOF_Virtual::read_float); }
    std::int32_t read_int() { return read_value<std::int32_t>(&DS_IOF_Virtual::read_int); }
    bool read_bool() { return read_value<bool>(&DS_IOF_Virtual::read_bool); }
    FileRecord read_file_record() { return read_value<FileRecord>(&DS_IOF_Virtual::read_file_record); }
    NamedBlob read_named_blob() { return read_value<NamedBlob>(&DS_IOF_Virtual::read_named_blob); }
    // A string holding the braced GUID text; malformed text gives the null GUID.
    platform::Guid read_guid();

    Frame read_frame();

    // A record of a class that family Base's registry names. Never returns null: an unknown
    // name throws.
    template <class Base>
    std::unique_ptr<Base> read_polymorphic()
    {
        const Scope scope(*this);
        const Frame frame = read_frame();
        if (ended()) fail("the document ends inside a record frame");
        const IOF_Virtual_ReaderII<Base>* reader = ClassRegistry<Base>::instance().find(frame.class_name);
        if (reader == nullptr) fail("unknown class \"" + to_utf8(frame.class_name) + "\" in the document");
        return reader->create_and_read(*this, frame.version);
    }

    // A record of class C whose stored class name is read and not compared. With `what` (a
    // document's top-level items), an empty class name means the record is missing altogether
    // (a file of zeros reads as one) and fails, saying that the document holds no `what`; a
    // name cut off by the end of the document is left to the loader's "ends before" report.
    template <RecordClass C>
    std::unique_ptr<C> read_fixed(std::string_view what = {})
    {
        const Scope scope(*this);
        const Frame frame = read_frame();
        if (!what.empty() && frame.class_name.empty() && !ended()) {
            fail("the document holds no " + std::string(what) + " (its record has no class name)");
        }
        auto object = std::make_unique<C>();
        object->read(*this, frame.version);
        return object;
    }

    // The record of base level C, read into `object` (name read and not compared).
    template <class C>
    void read_base(C& object)
    {
        const Scope scope(*this);
        const Frame frame = read_frame();
        object.read(*this, frame.version);
    }

    // An int32 count, then that many items, each read by `read_item()`. `min_item_bytes` is
    // the smallest wire size of one item (at least 1); a count whose items cannot fit in what
    // is left ends the stream and reads nothing; the loop stops when the stream ends.
    template <class ReadItem>
    void read_list(std::size_t min_item_bytes, ReadItem&& read_item)
    {
        const std::int32_t count = read_int();
        const std::uint64_t least = static_cast<std::uint64_t>(count) * std::max<std::size_t>(min_item_bytes, 1);
        if (count <= 0 || !stream_->buffer().expect(least)) return;
        for (std::int32_t i = 0; i < count && !ended(); ++i) read_item();
    }

    // A list of polymorphic records of family Base, appended to `list` in document order.
    template <class Base>
    void read_polymorphic_list(std::vector<std::shared_ptr<Base>>& list)
    {
        read_list(kFrameBytes, [&] { list.push_back(read_polymorphic<Base>()); });
    }

    // Throws DocumentError at the current offset.
    [[noreturn]] void fail(const std::string& what) const;

private:
    // Counts one record and its nesting for as long as it is being read.
    class Scope {
    public:
        explicit Scope(RecordReader& reader);
        ~Scope() { --reader_.depth_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        RecordReader& reader_;
    };

    template <class T>
    T read_value(void (DS_IOF_Virtual::*read)(T&))
    {
        T value{};
        (stream_->*read)(value);
        return value;
    }

    DS_IOF_R<ResourceBuffer>* stream_;
    int depth_ = 0;
    std::size_t records_ = 0;
};

}  // namespace document
