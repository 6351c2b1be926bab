// params/field_writer.h: FieldWriter, the field-list visitor that writes a record level.
//
// Writes the frame (class name, current version) and then every field the current version
// carries, in list order, in its wire form. It only looks at the members.
// Depends on params/field_list.h, document/record_writer.h. Single-threaded.
#pragma once

#include "document/record_writer.h"
#include "params/field_list.h"

namespace params {

class FieldWriter final : public FieldList {
public:
    FieldWriter(DS_IOF_Virtual& out, std::int32_t version) : FieldList(version), out_(out) {}

protected:
    [[nodiscard]] bool assigns() const override { return false; }
    void visit(std::string_view name, Value value, const Limits& limits) override;
    void visit_colour(std::string_view name, std::uint32_t& bgr) override;
    void visit_key(std::string_view name, FileKey& key, KeyKind kind) override;
    void visit_group(std::string_view name, const std::function<void(FieldList&)>& fields) override;
    void visit_hook(const Hook& hook) override;

private:
    DS_IOF_Virtual& out_;
};

// Writes `object`'s record level: frame `class_name` at `version`, then its fields. The list
// is one non-const member for all three visitors; the writer never changes what it visits.
template <class C>
void write_fields(DS_IOF_Virtual& out, std::u16string_view class_name, std::int32_t version, const C& object)
{
    document::write_frame(out, class_name, version);
    FieldWriter writer(out, version);
    const_cast<C&>(object).fields(writer);
}

}  // namespace params
