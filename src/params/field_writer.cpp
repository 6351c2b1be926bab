/*
 * Sends each visited field straight to the output stream in a wire form picked by its static type.
 * Names, limits and key kinds are ignored, so the visiting order alone fixes the layout.
 */
#include "params/field_writer.h"

#include "params/param_io.h"

namespace params {

namespace {

// Non-template overloads win over the template below for their exact types; without this one a
// byte would promote to int32 and take four bytes.
void write_one(DS_IOF_Virtual& out, const std::uint8_t& v) { out.write_byte(v); }
void write_one(DS_IOF_Virtual& out, const std::int64_t& v) { out.write_int64(v); }
void write_one(DS_IOF_Virtual& out, const float& v) { out.write_float(v); }
void write_one(DS_IOF_Virtual& out, const bool& v) { out.write_bool(v); }
void write_one(DS_IOF_Virtual& out, const platform::Guid& v) { document::write_guid(out, v); }
// int32, uint32, point, string and vector: the parameters' wire forms.
template <class T>
void write_one(DS_IOF_Virtual& out, const T& v)
{
    write_wire(out, v);
}

}  // namespace

void FieldWriter::visit(std::string_view, Value value, const Limits&)
{
    std::visit([this](auto* v) { write_one(out_, *v); }, value);
}

void FieldWriter::visit_colour(std::string_view, std::uint32_t& bgr) { out_.write_uint(bgr); }
void FieldWriter::visit_key(std::string_view, FileKey& key, KeyKind) { write_wire(out_, key); }
// The group's fields go through this same visitor, so they land inline with no framing of their
// own.
void FieldWriter::visit_group(std::string_view, const std::function<void(FieldList&)>& fields) { fields(*this); }

void FieldWriter::visit_hook(const Hook& hook)
{
    if (hook.write) hook.write(out_);
}

}  // namespace params
