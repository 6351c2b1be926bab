// objects/ds_sprite_array_obj.h: DS_SpriteArrayObj, the render object of the sprite families.
//
// Owns the private copy of a sprite description and draws it as one sprite set with the main
// image's sequence: every frame it advances the set with the show time, moves the image
// sequence on with the description's local time, and rewrites the vertices (with static
// geometry only when the image changed or the count did). It draws through the layer's
// sprite-array slot, with the second image as a second pass when the description has one.
// What it does not do: place or move sprites (the description's family does).
// Depends on stage/ds_abobj.h, objects/animated_texture.h, objects/particle_geom_array.h.
// Threading: the render thread only. advance and draw allocate nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/animated_texture.h"
#include "objects/ds_base_sprite_prop.h"
#include "objects/particle_geom_array.h"
#include "stage/ds_abobj.h"

class DS_SpriteArrayObj final : public DS_ABObj, public AnimatedTexture<ParticleGeomArray> {
public:
    // Takes the description; its images come from the current resource manager, its buffers
    // from the current device (without either, sprites are made and nothing is drawn).
    // `outline_flag` is 1 for the static images, whose outline the authoring tool shows
    // selected.
    DS_SpriteArrayObj(std::unique_ptr<DS_BaseSpriteProp> description, std::int32_t outline_flag);

    void draw(DS_ABRender& layer) override;
    void draw_frame(DS_ABRender& layer, bool selected) override;
    void advance(float time) override;
    void scene_size_changed() override;
    [[nodiscard]] bool hit_test(document::Point point) const override;

    [[nodiscard]] gfx::Texture* second_texture() const { return second_texture_.get(); }
    [[nodiscard]] std::int32_t outline_flag() const { return outline_flag_; }

private:
    DS_SpriteArrayObj(DS_BaseSpriteProp& description, std::unique_ptr<DS_BaseSpriteProp>&& owned, std::int32_t outline_flag);

    std::shared_ptr<gfx::Texture> second_texture_;
    std::int32_t outline_flag_;
};
