/*
 * Gives the sprite families their render object, random draws, edge tests and fade. Edges are
 * fractions of the scene size, read from the scene reference at each call, so the tests follow a
 * change of size. The fade calls back into the family through the virtual initialise_sprite, so a
 * family's step may find its sprite restarted when fade_step returns.
 */
#include "objects/ds_particle_system_ctrl.h"

#include <cmath>

#include "objects/ds_sprite_array_obj.h"
#include "core/crt_random.h"
#include "resources/current.h"
#include "stage/scene_reference.h"

namespace {

float scene_width() { return static_cast<float>(stage::scene_reference().width); }
float scene_height() { return static_cast<float>(stage::scene_reference().height); }

}  // namespace

std::unique_ptr<DS_ABObj> DS_ParticleSystemCtrl::create_render_object() const { return make_sprite_array_object(0); }

std::unique_ptr<DS_ABObj> DS_ParticleSystemCtrl::make_sprite_array_object(std::int32_t outline_flag) const
{
    // The copy is completed rather than this description: it is the one that lives on, and
    // the slide throws this one away.
    std::unique_ptr<DS_ABObj_Constructor> copy = clone();
    auto* sprites = dynamic_cast<DS_BaseSpriteProp*>(copy.get());
    if (sprites == nullptr) return nullptr;
    // Ownership passes in two steps: description takes the pointer, then copy lets go of it.
    // Without the release both would delete the same object. On the null return above, copy still
    // owns the clone and frees it.
    std::unique_ptr<DS_BaseSpriteProp> description(sprites);
    copy.release();
    if (DS_DocResManager* manager = resources::current_resource_manager()) description->complete_legacy_images(*manager);
    return std::make_unique<DS_SpriteArrayObj>(std::move(description), outline_flag);
}

float DS_ParticleSystemCtrl::uniform(float a, float b) { return core::crt_uniform(a, b); }

bool DS_ParticleSystemCtrl::random_even() { return core::crt_rand() % 2 == 0; }

core::Vector3 DS_ParticleSystemCtrl::random_point() const
{
    // Separate statements fix the order of the two draws, and with it the sequence of random
    // numbers.
    const float x = uniform(left_px(), right_px());
    const float y = uniform(top_px(), bottom_px());
    return {x, y, 0};
}

float DS_ParticleSystemCtrl::left_px() const { return left * scene_width(); }
float DS_ParticleSystemCtrl::right_px() const { return right * scene_width(); }
float DS_ParticleSystemCtrl::top_px() const { return top * scene_height(); }
float DS_ParticleSystemCtrl::bottom_px() const { return bottom * scene_height(); }

// With the left edge at 0 and a half width of 50, a sprite is gone below x = -50 but already
// touches below x = 50. The comparisons are strict, so one exactly on the limit counts as neither.
// Only the gone tests take magnitudes; the touch tests use the signed extents.
bool DS_ParticleSystemCtrl::gone_left(const SpriteRecord& s) const { return left_px() > s.position.x + std::fabs(s.half_width); }
bool DS_ParticleSystemCtrl::gone_right(const SpriteRecord& s) const { return right_px() < s.position.x - std::fabs(s.half_width); }
bool DS_ParticleSystemCtrl::gone_above(const SpriteRecord& s) const { return top_px() > s.position.y + std::fabs(s.half_height); }
bool DS_ParticleSystemCtrl::gone_below(const SpriteRecord& s) const { return bottom_px() < s.position.y - std::fabs(s.half_height); }
bool DS_ParticleSystemCtrl::touches_left(const SpriteRecord& s) const { return left_px() > s.position.x - s.half_width; }
bool DS_ParticleSystemCtrl::touches_right(const SpriteRecord& s) const { return right_px() < s.position.x + s.half_width; }
bool DS_ParticleSystemCtrl::touches_top(const SpriteRecord& s) const { return top_px() > s.position.y - s.half_height; }
bool DS_ParticleSystemCtrl::touches_bottom(const SpriteRecord& s) const { return bottom_px() < s.position.y + s.half_height; }

void DS_ParticleSystemCtrl::fade_step(SpriteRecord& sprite)
{
    sprite.alpha_factor += frame_step * sprite.fade_rate;
    if (sprite.alpha_factor < alpha_factor_min) {
        initialise_sprite(sprite);
        // Set after the restart, which may have drawn a random alpha factor; otherwise the sprite
        // would pop in at that brightness. With a minimum of 0, a factor of 0.01 and a rate of
        // -0.5, a step of 0.04 gives -0.01, so the sprite restarts at 0 with a rate of 0.5.
        sprite.alpha_factor = alpha_factor_min;
        sprite.fade_rate = -sprite.fade_rate;
    } else if (sprite.alpha_factor > alpha_factor_max) {
        // At the upper limit the sprite only turns back; it keeps its place.
        sprite.alpha_factor = alpha_factor_max;
        sprite.fade_rate = -sprite.fade_rate;
    }
    refresh_colour(sprite);
}
