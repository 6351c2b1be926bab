#include "params/field_writer.h"

#include "params/param_io.h"

namespace params {

void FieldWriter::visit(std::string_view, std::int32_t& v, const Spec&) { out_.write_int(v); }
void FieldWriter::visit(std::string_view, std::uint32_t& v, const Spec&) { out_.write_uint(v); }
void FieldWriter::visit(std::string_view, std::uint8_t& v, const Spec&) { out_.write_byte(v); }
void FieldWriter::visit(std::string_view, std::int64_t& v, const Spec&) { out_.write_int64(v); }
void FieldWriter::visit(std::string_view, float& v, const Spec&) { out_.write_float(v); }
void FieldWriter::visit(std::string_view, bool& v, const Spec&) { out_.write_bool(v); }
void FieldWriter::visit(std::string_view, ds_string& v, const Spec&) { out_.write_string(v); }
void FieldWriter::visit(std::string_view, document::Point& v, const Spec&) { out_.write_point(v); }
void FieldWriter::visit(std::string_view, gfx::Vector3& v, const Spec&) { write_wire(out_, v); }
void FieldWriter::visit(std::string_view, platform::Guid& v, const Spec&) { document::write_guid(out_, v); }
void FieldWriter::visit_colour(std::string_view, std::uint32_t& bgr) { out_.write_uint(bgr); }
void FieldWriter::visit_key(std::string_view, FileKey& key, KeyKind) { write_wire(out_, key); }
void FieldWriter::visit_group(std::string_view, const std::function<void(FieldList&)>& fields) { fields(*this); }

void FieldWriter::visit_hook(const Hook& hook)
{
    if (hook.write) hook.write(out_);
}

}  // namespace params
