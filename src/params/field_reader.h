// params/field_reader.h: FieldReader, the field-list visitor that reads a record level.
//
// Each field is read in place from the stored version's record: a field that version does
// not carry is skipped, and a read past the end of the document leaves the member as it was,
// so a cut-short record keeps its defaults for everything after the cut. Parameters get the
// value as their field says (stored, or with notification, which controllers hear only for a
// change). Strings follow the stream's rule: an empty stored text gives an empty value.
// Depends on params/field_list.h, document/record_reader.h. Single-threaded.
#pragma once

#include "params/field_list.h"

namespace params {

class FieldReader final : public FieldList {
public:
    FieldReader(document::RecordReader& in, std::int32_t version) : FieldList(version), in_(in) {}

protected:
    [[nodiscard]] bool assigns() const override { return true; }
    void visit(std::string_view name, Value value, const Limits& limits) override;
    void visit_colour(std::string_view name, std::uint32_t& bgr) override;
    void visit_key(std::string_view name, FileKey& key, KeyKind kind) override;
    void visit_group(std::string_view name, const std::function<void(FieldList&)>& fields) override;
    void visit_hook(const Hook& hook) override;

private:
    document::RecordReader& in_;
};

// Fills `object` (a class with a fields(FieldList&) member) from a record level of `version`.
template <class C>
void read_fields(document::RecordReader& in, std::int32_t version, C& object)
{
    FieldReader reader(in, version);
    object.fields(reader);
}

}  // namespace params
