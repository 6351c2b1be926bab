/*
 * Recomputes world matrices down a frame tree, parents first.
 */
#include "stage/ds_frame.h"

void DS_Frame::update(const core::Matrix* parent)
{
    if (animation) {
        animation->apply(*this);
        if (parent != nullptr) world = core::matrix_multiply(world, *parent);
    } else {
        world = parent != nullptr ? core::matrix_multiply(local, *parent) : local;
    }
    // Runs last because the children multiply by this finished world.
    for (const auto& child : children) child->update(&world);
}
