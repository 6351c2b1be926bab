// params/media_rectangle.h: a rectangle setting with an anchor point.
//
// Left, right, top and bottom (MediaParamT<int>, default 0) and an anchor x and y
// (MediaParamTB<int>, default 0; owners choose it). A point is inside when
// left <= x <= right and top <= y <= bottom. Its record is six int32 in that order, stored
// directly without notifying anyone.
// Its owners list it as a group of their fields (FieldList::group).
// Depends on params/media_param_t.h, params/field_list.h. Single-threaded.
#pragma once

#include <cstdint>

#include "params/field_list.h"
#include "params/media_param_t.h"

class MediaRectangle : public MediaParam {
public:
    MediaParamT<std::int32_t> left;
    MediaParamT<std::int32_t> right;
    MediaParamT<std::int32_t> top;
    MediaParamT<std::int32_t> bottom;
    MediaParamTB<std::int32_t> anchor_x;
    MediaParamTB<std::int32_t> anchor_y;

    [[nodiscard]] bool contains(double x, double y) const
    {
        return left.value() <= x && x <= right.value() && top.value() <= y && y <= bottom.value();
    }

    // The six values, stored without notifying (a described rectangle keeps exactly the
    // values given).
    void fields(params::FieldList& f);
};
