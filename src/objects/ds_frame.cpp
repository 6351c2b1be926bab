/*
 * Multiplies matrices down the tree, each parent finished before its children.
 */
#include "objects/ds_frame.h"

void DS_Frame::update(const gfx::Matrix* parent)
{
    world = parent != nullptr ? gfx::matrix_multiply(local, *parent) : local;
    for (const auto& child : children) child->update(&world);
}
