/*
 * Lists the edges, then the anchor, as stored fields; this order is the record layout, so right
 * precedes top.
 */
#include "params/media_rectangle.h"

void MediaRectangle::fields(params::FieldList& f)
{
    for (auto [name, value] :
         {std::pair{"left", &left}, std::pair{"right", &right}, std::pair{"top", &top}, std::pair{"bottom", &bottom}}) {
        f.param(name, *value, params::Apply::stored);
    }
    f.param("anchor_x", anchor_x, params::Apply::stored);
    f.param("anchor_y", anchor_y, params::Apply::stored);
}
