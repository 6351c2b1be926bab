/*
 * Enforces the record limits and reads the frame that precedes a record's fields.
 */
#include "document/record_reader.h"

namespace document {

RecordReader::Scope::Scope(RecordReader& reader) : reader_(reader)
{
    // Both checks come before the increments because a throwing constructor gets no destructor
    // call to lower the depth again. The record count is never lowered, so it covers the reader's
    // whole life.
    if (reader_.depth_ >= kMaxDepth) reader_.fail("records nested more than " + std::to_string(kMaxDepth) + " deep");
    if (reader_.records_ >= kMaxRecords) reader_.fail("more than " + std::to_string(kMaxRecords) + " records");
    ++reader_.depth_;
    ++reader_.records_;
}

platform::Guid RecordReader::read_guid() { return platform::guid_from_text(read_string()); }

RecordReader::Frame RecordReader::read_frame()
{
    Frame frame;
    frame.class_name = read_string();
    frame.version = read_int();
    return frame;
}

void RecordReader::fail(const std::string& what) const { throw DocumentError(what, offset()); }

}  // namespace document
