// params/media_quad.h: four corner positions.
//
// Four MediaParamTB<gfx::Vector3> corners, default (0, 0, 0), first to fourth. Its record is the
// x, y and z of each corner in order (48 bytes); reading sets each corner with notification.
// Depends on params/media_param.h, gfx/math.h, document/record_reader.h. Single-threaded.
#pragma once

#include <array>

#include "document/record_reader.h"
#include "params/media_param.h"

class MediaQuad : public MediaParam {
public:
    std::array<MediaParamTB<gfx::Vector3>, 4> corners;

    void read(document::RecordReader& in);
    void write(DS_IOF_Virtual& out) const;
};
