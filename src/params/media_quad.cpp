#include "params/media_quad.h"

#include "params/param_io.h"

void MediaQuad::read(document::RecordReader& in)
{
    for (auto& corner : corners) params::read_notify(in, corner);
}

void MediaQuad::write(DS_IOF_Virtual& out) const
{
    for (const auto& corner : corners) params::write_value(out, corner);
}
