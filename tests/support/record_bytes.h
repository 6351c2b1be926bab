// support/record_bytes.h: a record's bytes and reading them back, for record tests.
//
// record_of writes one object's complete record. The readers read one record from bytes and
// check, with a gtest expectation, that it used them exactly: a reader that consumes less or
// more than its writer produced fails the test that calls them.
// Depends on document (writer, reader), gtest. Single-threaded.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "document/buffer_writer.h"
#include "document/ds_iof_item.h"
#include "document/record_reader.h"

namespace test_support {

inline std::vector<std::byte> record_of(const DS_IOF_Item& item)
{
    document::BufferWriter out;
    item.write(out);
    return out.take();
}

// Reads `bytes` with read(RecordReader&) and expects every byte used and the stream not ended.
template <class Read>
auto read_all(const std::vector<std::byte>& bytes, Read&& read)
{
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> stream(buffer);
    document::RecordReader in(stream);
    auto object = read(in);
    EXPECT_EQ(in.offset(), bytes.size()) << "the record was not read exactly";
    EXPECT_FALSE(in.ended()) << "the record was read past its end";
    return object;
}

// One record of a class that family Base's registry names.
template <class Base>
std::unique_ptr<Base> read_polymorphic(const std::vector<std::byte>& bytes)
{
    return read_all(bytes, [](document::RecordReader& in) { return in.read_polymorphic<Base>(); });
}

// One record of class C.
template <class C>
std::unique_ptr<C> read_fixed(const std::vector<std::byte>& bytes)
{
    return read_all(bytes, [](document::RecordReader& in) { return in.read_fixed<C>(); });
}

}  // namespace test_support
