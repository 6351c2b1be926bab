/*
 * Visits colours and file links through a local copy, given back only when the visitor assigns, so
 * writing a record leaves the object unchanged.
 */
#include "params/field_list.h"

namespace params {

void FieldList::colour(std::string_view name, MediaColor& colour, Apply apply, const Limits& limits)
{
    if (!carries(limits)) return;
    std::uint32_t bgr = colour.value();
    visit_colour(name, bgr);
    if (assigns()) assign(colour, bgr, apply);
}

void FieldList::link(std::string_view name, DS_FileLink3& link, KeyKind kind, const Limits& limits)
{
    if (!carries(limits)) return;
    FileKey key = link.key();
    visit_key(name, key, kind);
    if (assigns()) link.store_without_notify(key);
}

}  // namespace params
