// params/media_rectangle.h: a rectangle setting with an anchor point.
//
// Left, right, top and bottom (MediaParamT<int>, default 0) and an anchor x and y
// (MediaParamTB<int>, default 0; owners choose it). A point is inside when
// left <= x <= right and top <= y <= bottom. Its record is six int32 in that order, stored
// directly without notifying anyone.
// Depends on params/media_param_t.h, params/field_visitor.h, document/record_reader.h. Single-threaded.
#pragma once

#include <cstdint>

#include "document/record_reader.h"
#include "params/field_visitor.h"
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

    void read(document::RecordReader& in);
    void write(DS_IOF_Virtual& out) const;
    // The six values for the authoring tool, stored as its record stores them: without
    // notifying (a described rectangle keeps exactly the values given).
    void describe(params::FieldVisitor& fields);
};
