/*
 * Lists the corners in index order; `names` needs an entry for each one.
 */
#include "params/media_quad.h"

void MediaQuad::fields(params::FieldList& f)
{
    static constexpr std::string_view names[] = {"corner1", "corner2", "corner3", "corner4"};
    for (std::size_t i = 0; i < corners.size(); ++i) f.param(names[i], corners[i], params::Apply::notify);
}
