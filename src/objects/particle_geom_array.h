// objects/particle_geom_array.h: ParticleGeomArray, the sprite set of the particle families.
//
// The sprite set over DX_V::PCT vertices (objects/ds_sprite_array_t.h), and the plain
// description of one draw of it that the layer's sprite-array slot takes.
// Depends on objects/ds_sprite_array_t.h, objects/dx_v.h, stage/sprite_batch.h.
// Threading: the render thread only.
#pragma once

#include "objects/ds_sprite_array_t.h"
#include "objects/dx_v.h"
#include "stage/sprite_batch.h"

extern template class DS_SpriteArrayT<DX_V::PCT>;

class ParticleGeomArray : public DS_SpriteArrayT<DX_V::PCT> {
public:
    using DS_SpriteArrayT::DS_SpriteArrayT;

    // The buffers, counts, frame and blend mode of this set; the caller adds the textures.
    [[nodiscard]] stage::SpriteBatch batch() const
    {
        stage::SpriteBatch b;
        b.vertices = vertex_buffer();
        b.indices = index_buffer();
        b.vertex_count = vertex_count();
        b.triangle_count = indexed_primitive_count();
        b.blend_mode = sprite_description().blend_mode.value();
        b.frame = world;
        return b;
    }
};
