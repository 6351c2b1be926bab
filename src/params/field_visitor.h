// params/field_visitor.h: a document class's fields as the authoring tool sees them.
//
// Every registered class has a
//     void describe(params::FieldVisitor& fields);
// that shows the authoring tool each field of its record under a name, with the range the
// field accepts; it comes from the class's one field list (params/field_list.h,
// FieldDescriber), so a record and its description never drift apart, and the tool holds no
// table of classes of its own. The tool's readers and writers of scene descriptions are
// visitors: one sets the fields that a description names, refusing values outside a field's
// range and names no field has; the other reads every field out.
// What it does not do: framing, versions or the polymorphic lists of a record (slides, a
// slide's layer and objects); the tool handles those through the class registries.
// Depends on params/file_key.h, document/ds_string.h, platform/guid.h. Tool-time only: never
// on the frame path. Single-threaded.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "document/ds_string.h"
#include "params/file_key.h"
#include "platform/guid.h"

namespace params {

// What a file key names, so the tool knows which table of the document a new file joins.
enum class KeyKind { Picture, Effect, Mesh };

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    // A whole number in [min, max].
    virtual void integer(std::string_view name, std::int64_t& value, std::int64_t min, std::int64_t max) = 0;
    // A finite number in [min, max].
    virtual void number(std::string_view name, float& value, float min, float max) = 0;
    virtual void boolean(std::string_view name, bool& value) = 0;
    virtual void text(std::string_view name, ds_string& value) = 0;
    // A colour stored as 0x00BBGGRR (red in the low byte).
    virtual void colour(std::string_view name, std::uint32_t& bgr) = 0;
    // A key of the document's resources.
    virtual void key(std::string_view name, FileKey& key, KeyKind kind) = 0;
    // A GUID, such as the key of a painted mask.
    virtual void guid(std::string_view name, platform::Guid& guid) = 0;
    // The bytes of a file that the record carries itself.
    virtual void bytes(std::string_view name, std::vector<std::byte>& bytes) = 0;
    // A record inside the record, with fields of its own.
    virtual void group(std::string_view name, const std::function<void(FieldVisitor&)>& fields) = 0;

protected:
    FieldVisitor() = default;
    FieldVisitor(const FieldVisitor&) = default;
    FieldVisitor& operator=(const FieldVisitor&) = default;
};

// ---- helpers, for the hooks of field lists that describe a value of their own -------------

template <std::integral T>
void field(FieldVisitor& fields, std::string_view name, T& value, std::int64_t min = std::numeric_limits<T>::min(),
           std::int64_t max = static_cast<std::int64_t>(std::numeric_limits<T>::max()))
{
    std::int64_t wide = value;
    fields.integer(name, wide, min, max);
    value = static_cast<T>(wide);
}

inline void field(FieldVisitor& fields, std::string_view name, ds_string& value) { fields.text(name, value); }

}  // namespace params
