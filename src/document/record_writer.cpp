/*
 * Writes record headers, GUID text and list counts as plain strings and int32 values, so the order
 * of calls is the order on the wire.
 */
#include "document/record_writer.h"

namespace document {

void write_frame(DS_IOF_Virtual& out, std::u16string_view class_name, std::int32_t version)
{
    out.write_string(ds_string(class_name));
    out.write_int(version);
}

void write_guid(DS_IOF_Virtual& out, const platform::Guid& guid) { out.write_string(platform::guid_to_text(guid)); }

void write_count(DS_IOF_Virtual& out, std::size_t count)
{
    // Checked before the cast: 2147483648 would otherwise be stored as a negative count.
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("list too long for a document");
    }
    out.write_int(static_cast<std::int32_t>(count));
}

}  // namespace document
