#include "params/field_reader.h"

#include "params/param_io.h"

namespace params {

void FieldReader::visit(std::string_view, std::int32_t& v, const Spec&) { in_.stream().read_int(v); }
void FieldReader::visit(std::string_view, std::uint32_t& v, const Spec&) { in_.stream().read_uint(v); }
void FieldReader::visit(std::string_view, std::uint8_t& v, const Spec&) { in_.stream().read_byte(v); }
void FieldReader::visit(std::string_view, std::int64_t& v, const Spec&) { in_.stream().read_int64(v); }
void FieldReader::visit(std::string_view, float& v, const Spec&) { in_.stream().read_float(v); }
void FieldReader::visit(std::string_view, bool& v, const Spec&) { in_.stream().read_bool(v); }
void FieldReader::visit(std::string_view, ds_string& v, const Spec&) { read_wire(in_, v); }
void FieldReader::visit(std::string_view, document::Point& v, const Spec&) { in_.stream().read_point(v); }
void FieldReader::visit(std::string_view, gfx::Vector3& v, const Spec&) { read_wire(in_, v); }

void FieldReader::visit(std::string_view, platform::Guid& v, const Spec&)
{
    const platform::Guid read = in_.read_guid();
    if (!in_.ended()) v = read;
}

void FieldReader::visit_colour(std::string_view, std::uint32_t& bgr) { in_.stream().read_uint(bgr); }
void FieldReader::visit_key(std::string_view, FileKey& key, KeyKind) { read_wire(in_, key); }
void FieldReader::visit_group(std::string_view, const std::function<void(FieldList&)>& fields) { fields(*this); }

void FieldReader::visit_hook(const Hook& hook)
{
    if (hook.read) hook.read(in_);
}

}  // namespace params
