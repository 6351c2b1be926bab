#include "stage/ds_frame.h"

void DS_Frame::update(const gfx::Matrix* parent)
{
    if (animation) {
        animation->apply(*this);
        if (parent != nullptr) world = gfx::matrix_multiply(world, *parent);
    } else {
        world = parent != nullptr ? gfx::matrix_multiply(local, *parent) : local;
    }
    for (const auto& child : children) child->update(&world);
}
