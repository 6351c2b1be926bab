/*
 * Reads fields in place from the record's stream, in the order in which the list visits them.
 * Every value moves the shared stream position, so that order must match the stored layout.
 */
#include "params/field_reader.h"

#include "params/param_io.h"

namespace params {

namespace {

// These exact overloads win over the template below, which takes the remaining types.
void read_one(document::RecordReader& in, std::uint8_t& v) { in.stream().read_byte(v); }
void read_one(document::RecordReader& in, std::int64_t& v) { in.stream().read_int64(v); }
void read_one(document::RecordReader& in, float& v) { in.stream().read_float(v); }
void read_one(document::RecordReader& in, bool& v) { in.stream().read_bool(v); }
void read_one(document::RecordReader& in, platform::Guid& v)
{
    const platform::Guid read = in.read_guid();
    // read_guid returns a value instead of filling the member, so the end has to be checked here
    // to keep the default.
    if (!in.ended()) v = read;
}
// int32, uint32, point, string and vector: the parameters' wire forms.
template <class T>
void read_one(document::RecordReader& in, T& v)
{
    read_wire(in, v);
}

}  // namespace

void FieldReader::visit(std::string_view, Value value, const Limits&)
{
    std::visit([this](auto* v) { read_one(in_, *v); }, value);
}

void FieldReader::visit_colour(std::string_view, std::uint32_t& bgr) { in_.stream().read_uint(bgr); }
void FieldReader::visit_key(std::string_view, FileKey& key, KeyKind) { read_wire(in_, key); }
// A group has no frame, so the same reader simply carries on.
void FieldReader::visit_group(std::string_view, const std::function<void(FieldList&)>& fields) { fields(*this); }

void FieldReader::visit_hook(const Hook& hook)
{
    if (hook.read) hook.read(in_);
}

}  // namespace params
