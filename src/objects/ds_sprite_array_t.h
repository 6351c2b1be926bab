// objects/ds_sprite_array_t.h: DS_SpriteArrayT<V>, a set of sprites drawn in one call.
//
// The set owns its sprites (in creation order), one dynamic vertex buffer of four vertices a
// sprite and one index buffer of six 16-bit indices a sprite, filled once (4j, 4j+1, 4j+2,
// 4j+2, 4j+1, 4j+3). A controller on the description's count keeps the set in step: a larger
// count makes and places the missing sprites, a smaller one draws only the first sprites
// (the others stay and are still advanced), 0 changes nothing. Buffers only grow: a count
// that drops and comes back reuses them, so changing the count allocates only when it goes
// beyond every count before it. Counts above DS_BaseSpriteProp::kMaxSprites are clamped.
// Every frame the set advances the description's clock and every sprite, then writes the
// vertices of the drawn sprites in place, with the frame of the image strip when animated.
// What it does not do: decide where sprites go (the families do) or draw (the layer does,
// from the batch that the render object hands it).
// Depends on objects/ds_indexed_mesh.h, objects/ds_base_sprite_prop.h, params, resources/current.h.
// Threading: the render thread only. advance and rebuild_vertices allocate nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/ds_base_sprite_prop.h"
#include "objects/ds_indexed_mesh.h"
#include "objects/sprite_record.h"
#include "params/param_binder.h"

template <class V>
class DS_SpriteArrayT : public DS_IndexedMesh<V> {
public:
    // The set of `description` (which must outlive it). No sprites yet: see start().
    explicit DS_SpriteArrayT(DS_BaseSpriteProp& description);
    DS_SpriteArrayT(const DS_SpriteArrayT&) = delete;
    DS_SpriteArrayT& operator=(const DS_SpriteArrayT&) = delete;

    // Attaches the count controller, which makes the sprites at once. `image_aspect` is the
    // main image's height / width; an animated strip's frame is that times the frame count.
    void start(float image_aspect);
    // The count controller: makes buffers and sprites for `count` (see above).
    void set_count(std::uint32_t count);
    // The description's clock to absolute time `time` (seconds), then every sprite's step.
    void advance_sprites(float time);
    // Writes the drawn sprites' vertices, when the buffers match the description's count.
    void rebuild_vertices();

    // Sprites the buffers hold vertices for (the count at the last change); what is drawn.
    [[nodiscard]] std::uint32_t drawn_count() const { return this->vertex_count_ / 4; }
    [[nodiscard]] const std::vector<SpriteRecord>& sprites() const { return sprites_; }
    [[nodiscard]] std::uint32_t strip_frame() const { return strip_frame_; }
    [[nodiscard]] DS_BaseSpriteProp& sprite_description() const { return *description_; }

protected:
    // True until the vertices of the current count have been written once.
    bool vertices_stale_ = true;

private:
    // Buffers for `count` sprites on the current device; false when there is none or they
    // cannot be made.
    bool grow_buffers(std::uint32_t count);
    void make_sprite();
    void write_sprite(V* vertices, const SpriteRecord& sprite) const;

    DS_BaseSpriteProp* description_;
    std::vector<SpriteRecord> sprites_;
    std::uint32_t capacity_ = 0;  // sprites the buffers have room for
    float image_aspect_ = 1;
    float strip_frame_time_ = 0;  // local time of the last strip frame change
    std::uint32_t strip_frame_ = 0;
    ParamBinder<DS_SpriteArrayT> binder_{*this};
};
