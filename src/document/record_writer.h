// document/record_writer.h: helpers for a class's write operation.
//
// The twins of RecordReader: a record frame, a GUID as its braced text, a counted list, and a
// list of polymorphic records (each item writes its own complete record).
// Depends on document/ds_iof_item.h, platform/guid.h. One thread at a time per stream.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "document/ds_iof_item.h"
#include "platform/guid.h"

namespace document {

void write_frame(DS_IOF_Virtual& out, std::u16string_view class_name, std::int32_t version);
void write_guid(DS_IOF_Virtual& out, const platform::Guid& guid);
void write_count(DS_IOF_Virtual& out, std::size_t count);

// The int32 count of `items`, then write_item(item) for each.
template <class Range, class WriteItem>
void write_list(DS_IOF_Virtual& out, const Range& items, WriteItem&& write_item)
{
    write_count(out, std::size(items));
    for (const auto& item : items) write_item(item);
}

// The count of the non-empty entries, then each one's record.
template <class T>
void write_record_list(DS_IOF_Virtual& out, const std::vector<std::shared_ptr<T>>& items)
{
    std::size_t count = 0;
    for (const auto& item : items) count += item ? 1 : 0;
    write_count(out, count);
    for (const auto& item : items) {
        if (item) static_cast<const DS_IOF_Item&>(*item).write(out);
    }
}

}  // namespace document
