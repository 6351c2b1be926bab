/*
 * Joins a sprite description, which it owns, to the textures it is drawn with. Construction looks
 * the images up in the current resource manager; advancing moves the sprites, then the image, then
 * rebuilds vertices if needed; drawing hands the layer a batch with the current texture.
 */
#include "objects/ds_sprite_array_obj.h"

#include "resources/current.h"
#include "stage/ds_abrender.h"

namespace {

const TextureList& main_image_list(DS_BaseSpriteProp& description)
{
    // Static because a reference is returned: without a resource manager the caller still gets a
    // list that stays alive.
    static const TextureList none;
    DS_DocResManager* manager = resources::current_resource_manager();
    if (manager == nullptr) return none;
    if (description.image_mode == 1) return manager->animated_module_picture(description.main_image.key());
    return manager->textures(description.main_image.key());
}

}  // namespace

DS_SpriteArrayObj::DS_SpriteArrayObj(std::unique_ptr<DS_BaseSpriteProp> description, std::int32_t outline_flag)
    // The reference is taken before the pointer moves: `owned` is a reference, not a copy.
    : DS_SpriteArrayObj(*description, std::move(description), outline_flag)
{
}

DS_SpriteArrayObj::DS_SpriteArrayObj(DS_BaseSpriteProp& description, std::unique_ptr<DS_BaseSpriteProp>&& owned, std::int32_t outline_flag)
    : DS_ABObj(std::move(owned)), AnimatedTexture(main_image_list(description), description), outline_flag_(outline_flag)
{
    start(image_aspect());
    DS_DocResManager* manager = resources::current_resource_manager();
    // An unnamed second image is not looked up, and second_texture_ keeps its initial state.
    if (manager != nullptr && !description.second_image.key().name.empty())
        second_texture_ = DS_DocResManager::first_texture(manager->textures(description.second_image.key())).texture;
}

void DS_SpriteArrayObj::draw(DS_ABRender& layer)
{
    stage::SpriteBatch b = batch();
    b.texture = current_texture();
    b.second_texture = second_texture_.get();
    layer.draw_sprite_array(b);
}

void DS_SpriteArrayObj::draw_frame(DS_ABRender& layer, bool selected)
{
    const auto corners = sprite_description().screen_quad();
    stage::OutlineQuad quad;
    for (std::size_t i = 0; i < quad.size(); ++i) quad[i] = {corners[i].x, corners[i].y, corners[i].z, 0x88000000u};
    layer.draw_outline(quad, outline_flag_ != 0, selected);
}

void DS_SpriteArrayObj::advance(float time)
{
    advance_sprites(time);
    DS_BaseSpriteProp& d = sprite_description();
    // Kept out of the condition below, where short-circuiting would skip the image step whenever
    // static_geometry is 0. Static geometry is still rebuilt when the image changes or the
    // vertices are stale.
    const bool image_changed = advance_image(d.local_time);
    if (d.static_geometry.value() == 0 || image_changed || vertices_stale_) rebuild_vertices();
}

void DS_SpriteArrayObj::scene_size_changed() { sprite_description().update_pixel_rectangle(); }

bool DS_SpriteArrayObj::hit_test(document::Point point) const
{
    return sprite_description().hit_test(static_cast<float>(point.x), static_cast<float>(point.y));
}
