// params/media_quad.h: four corner positions.
//
// Four MediaParamTB<core::Vector3> corners, default (0, 0, 0), first to fourth. Its record is the
// x, y and z of each corner in order (48 bytes); reading sets each corner with notification.
// Its owners list it as a group of their fields (FieldList::group), "corner1" to "corner4".
// Depends on params/media_param.h, params/field_list.h, core/math.h. Single-threaded.
#pragma once

#include <array>

#include "params/field_list.h"
#include "params/media_param.h"

class MediaQuad : public MediaParam {
public:
    std::array<MediaParamTB<core::Vector3>, 4> corners;

    void fields(params::FieldList& f);
};
