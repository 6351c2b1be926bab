/*
 * Shows fields to a FieldVisitor, choosing the visitor call from the type of each value. FieldList
 * has already checked the version and, for parameters, passes a local copy that it assigns back
 * afterwards. Integers travel as 64-bit values with their range narrowed to the member's type.
 */
#include "params/field_describer.h"

#include <algorithm>
#include <concepts>

namespace params {

namespace {

// The limits's bound, inside the member type's own range [lo, hi].
std::int64_t bound(double limit, std::int64_t lo, std::int64_t hi)
{
    // Comparing as doubles before the cast matters, because converting an infinite or too large
    // double to an integer is undefined. An unlimited byte field gets 0 to 255; a limit of 2.7
    // becomes 2.
    if (limit <= static_cast<double>(lo)) return lo;
    if (limit >= static_cast<double>(hi)) return hi;
    return static_cast<std::int64_t>(limit);
}

template <class T>
void whole(FieldVisitor& fields, std::string_view name, T& v, const Limits& limits)
{
    constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
    constexpr auto hi = static_cast<std::int64_t>(std::numeric_limits<T>::max());
    std::int64_t wide = v;
    fields.integer(name, wide, bound(limits.min, lo, hi), bound(limits.max, lo, hi));
    // Relies on the visitor keeping to the range it was given: for a byte, 300 would come back as
    // 44.
    v = static_cast<T>(wide);
}

void describe_one(FieldVisitor& fields, std::string_view name, float& v, const Limits& limits)
{
    // The default limits are infinite, while the visitor expects finite numbers, so they are cut
    // to the float range.
    constexpr double lowest = std::numeric_limits<float>::lowest(), highest = std::numeric_limits<float>::max();
    fields.number(name, v, static_cast<float>(std::clamp(limits.min, lowest, highest)),
                  static_cast<float>(std::clamp(limits.max, lowest, highest)));
}

// bool is an integral type too; this exact overload wins over the template below, so flags are not
// shown as integers.
void describe_one(FieldVisitor& fields, std::string_view name, bool& v, const Limits&) { fields.boolean(name, v); }
void describe_one(FieldVisitor& fields, std::string_view name, ds_string& v, const Limits&) { fields.text(name, v); }
void describe_one(FieldVisitor& fields, std::string_view name, platform::Guid& v, const Limits&) { fields.guid(name, v); }

template <std::integral T>
void describe_one(FieldVisitor& fields, std::string_view name, T& v, const Limits& limits)
{
    whole(fields, name, v, limits);
}

// Points and vectors: groups of their coordinates, each in the field's range.
void describe_one(FieldVisitor& fields, std::string_view name, document::Point& v, const Limits& limits)
{
    // The coordinates are captured by reference, so the visitor has to run this function before
    // group returns.
    fields.group(name, [&v, &limits](FieldVisitor& xy) {
        whole(xy, "x", v.x, limits);
        whole(xy, "y", v.y, limits);
    });
}

void describe_one(FieldVisitor& fields, std::string_view name, core::Vector3& v, const Limits& limits)
{
    fields.group(name, [&v, &limits](FieldVisitor& xyz) {
        describe_one(xyz, "x", v.x, limits);
        describe_one(xyz, "y", v.y, limits);
        describe_one(xyz, "z", v.z, limits);
    });
}

}  // namespace

void FieldDescriber::visit(std::string_view name, Value value, const Limits& limits)
{
    // The overload is picked by the pointer type held, so a new type in Value needs a describe_one
    // or this stops compiling.
    std::visit([&](auto* v) { describe_one(fields_, name, *v, limits); }, value);
}

// The mask applies even if the visitor only looks: 0xFF0000FF goes back to the member as
// 0x000000FF.
void FieldDescriber::visit_colour(std::string_view name, std::uint32_t& bgr)
{
    fields_.colour(name, bgr);
    bgr &= 0xFFFFFFu;  // the tool speaks #RRGGBB; the top byte is never set from a description
}
void FieldDescriber::visit_key(std::string_view name, FileKey& key, KeyKind kind) { fields_.key(name, key, kind); }

void FieldDescriber::visit_group(std::string_view name, const std::function<void(FieldList&)>& fields)
{
    fields_.group(name, [this, &fields](FieldVisitor& inner) {
        // A new describer around the inner visitor puts the fields inside the group, with the same
        // version deciding which are carried.
        FieldDescriber describer(inner, version());
        fields(describer);
    });
}

void FieldDescriber::visit_hook(const Hook& hook)
{
    // Calling an empty std::function would throw; such a hook shows nothing.
    if (hook.describe) hook.describe(fields_);
}

}  // namespace params
