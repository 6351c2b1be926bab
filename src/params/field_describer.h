// params/field_describer.h: FieldDescriber, the field-list visitor that shows a class's
// fields to the authoring tool.
//
// Hands each field the current version carries to a FieldVisitor (vlx's JSON composer and
// dumper) under its name and range, and gives the visited value back to the member the way
// a read would (stored, or with notification). Points and vectors are groups of x, y (and z).
// Depends on params/field_list.h, params/field_visitor.h. Tool-time only; single-threaded.
#pragma once

#include "params/field_list.h"

namespace params {

class FieldDescriber final : public FieldList {
public:
    FieldDescriber(FieldVisitor& fields, std::int32_t version) : FieldList(version), fields_(fields) {}

protected:
    [[nodiscard]] bool assigns() const override { return true; }
    void visit(std::string_view name, Value value, const Limits& limits) override;
    void visit_colour(std::string_view name, std::uint32_t& bgr) override;
    void visit_key(std::string_view name, FileKey& key, KeyKind kind) override;
    void visit_group(std::string_view name, const std::function<void(FieldList&)>& fields) override;
    void visit_hook(const Hook& hook) override;

private:
    FieldVisitor& fields_;
};

// Describes `object`'s record level at `version` (its current one).
template <class C>
void describe_fields(FieldVisitor& fields, std::int32_t version, C& object)
{
    FieldDescriber describer(fields, version);
    object.fields(describer);
}

}  // namespace params
