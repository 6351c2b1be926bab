#include "params/field_describer.h"

#include <algorithm>

namespace params {

namespace {

// The spec's bound, inside the member type's own range [lo, hi].
std::int64_t bound(double limit, std::int64_t lo, std::int64_t hi)
{
    if (limit <= static_cast<double>(lo)) return lo;
    if (limit >= static_cast<double>(hi)) return hi;
    return static_cast<std::int64_t>(limit);
}

template <class T>
void whole(FieldVisitor& fields, std::string_view name, T& v, const Spec& spec)
{
    constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
    constexpr auto hi = static_cast<std::int64_t>(std::numeric_limits<T>::max());
    std::int64_t wide = v;
    fields.integer(name, wide, bound(spec.min, lo, hi), bound(spec.max, lo, hi));
    v = static_cast<T>(wide);
}

}  // namespace

void FieldDescriber::visit(std::string_view name, std::int32_t& v, const Spec& spec) { whole(fields_, name, v, spec); }
void FieldDescriber::visit(std::string_view name, std::uint32_t& v, const Spec& spec) { whole(fields_, name, v, spec); }
void FieldDescriber::visit(std::string_view name, std::uint8_t& v, const Spec& spec) { whole(fields_, name, v, spec); }
void FieldDescriber::visit(std::string_view name, std::int64_t& v, const Spec& spec) { whole(fields_, name, v, spec); }

void FieldDescriber::visit(std::string_view name, float& v, const Spec& spec)
{
    constexpr double lowest = std::numeric_limits<float>::lowest(), highest = std::numeric_limits<float>::max();
    fields_.number(name, v, static_cast<float>(std::clamp(spec.min, lowest, highest)),
                   static_cast<float>(std::clamp(spec.max, lowest, highest)));
}

void FieldDescriber::visit(std::string_view name, bool& v, const Spec&) { fields_.boolean(name, v); }
void FieldDescriber::visit(std::string_view name, ds_string& v, const Spec&) { fields_.text(name, v); }

void FieldDescriber::visit(std::string_view name, document::Point& v, const Spec& spec)
{
    fields_.group(name, [&v, &spec](FieldVisitor& xy) {
        whole(xy, "x", v.x, spec);
        whole(xy, "y", v.y, spec);
    });
}

void FieldDescriber::visit(std::string_view name, gfx::Vector3& v, const Spec& spec)
{
    fields_.group(name, [&v, &spec](FieldVisitor& xyz) {
        FieldDescriber inner(xyz, 0);
        inner.visit("x", v.x, spec);
        inner.visit("y", v.y, spec);
        inner.visit("z", v.z, spec);
    });
}

void FieldDescriber::visit(std::string_view name, platform::Guid& v, const Spec&) { fields_.guid(name, v); }
void FieldDescriber::visit_colour(std::string_view name, std::uint32_t& bgr)
{
    fields_.colour(name, bgr);
    bgr &= 0xFFFFFFu;  // the tool speaks #RRGGBB; the top byte is never set from a description
}
void FieldDescriber::visit_key(std::string_view name, FileKey& key, KeyKind kind) { fields_.key(name, key, kind); }

void FieldDescriber::visit_group(std::string_view name, const std::function<void(FieldList&)>& fields)
{
    fields_.group(name, [this, &fields](FieldVisitor& inner) {
        FieldDescriber describer(inner, version());
        fields(describer);
    });
}

void FieldDescriber::visit_hook(const Hook& hook)
{
    if (hook.describe) hook.describe(fields_);
}

}  // namespace params
