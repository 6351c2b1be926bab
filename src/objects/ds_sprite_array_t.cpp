/*
 * Keeps a set of textured quads in step with a description: its count sizes the buffers and the
 * sprite list, and its clock moves the sprites, whose state becomes four vertices per sprite.
 * start must come first, because it stores the aspect and then binds the count controller that
 * creates the sprites. In a frame, advance_sprites goes before rebuild_vertices, so that the
 * vertices show the new positions. The vertex count set by set_count decides how many sprites are
 * drawn, while the list may hold more.
 */
#include "objects/ds_sprite_array_t.h"

#include <algorithm>

#include "gfx/device.h"
#include "objects/dx_v.h"
#include "core/crt_random.h"
#include "resources/current.h"

template <class V>
DS_SpriteArrayT<V>::DS_SpriteArrayT(DS_BaseSpriteProp& description) : description_(&description)
{
}

template <class V>
void DS_SpriteArrayT<V>::start(float image_aspect)
{
    image_aspect_ = image_aspect;
    // The aspect must be final before the bind below, since binding makes sprites at once and they
    // copy it. A strip of 4 frames in an image with height / width 0.25 gives square frames: 0.25
    // x 4 = 1.
    if (description_->animated) image_aspect_ *= static_cast<float>(std::max(description_->frame_count, 1u));
    binder_.bind(description_->count, &DS_SpriteArrayT::set_count);
}

template <class V>
bool DS_SpriteArrayT<V>::grow_buffers(std::uint32_t count)
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return false;
    std::shared_ptr<gfx::VertexBuffer> vertices;
    std::shared_ptr<gfx::IndexBuffer> indices;
    if (platform::failed(device->create_vertex_buffer(count * 4 * sizeof(V), gfx::usage::dynamic, V::fvf, gfx::Pool::Managed, vertices)) ||
        platform::failed(device->create_index_buffer(count * 6 * sizeof(std::uint16_t), gfx::usage::dynamic, gfx::Format::Index16,
                                                     gfx::Pool::Managed, indices)))
        return false;
    void* data = nullptr;
    if (platform::failed(indices->lock(0, 0, &data))) return false;
    auto* index = static_cast<std::uint16_t*>(data);
    for (std::uint32_t j = 0; j < count; ++j) {
        // Indices are 16 bits wide, so 4j + 3 must not pass 65535, which holds for up to 16384
        // sprites. Sprite 2 gets 8, 9, 10, 10, 9, 11.
        const auto first = static_cast<std::uint16_t>(4 * j);
        for (std::uint16_t corner : {0, 1, 2, 2, 1, 3}) *index++ = static_cast<std::uint16_t>(first + corner);
    }
    (void)indices->unlock();
    this->vertex_buffer_ = std::move(vertices);
    this->index_buffer_ = std::move(indices);
    capacity_ = count;
    return true;
}

template <class V>
void DS_SpriteArrayT<V>::set_count(std::uint32_t count)
{
    count = std::min(count, DS_BaseSpriteProp::kMaxSprites);
    if (count == 0) return;
    if (count > capacity_ && !grow_buffers(count)) {
        // No device, or it refused: the sprites still live, nothing is drawn.
        this->vertex_buffer_.reset();
        this->index_buffer_.reset();
        // With the capacity back at 0, the next change to a count above 0 tries to make the
        // buffers again.
        capacity_ = 0;
    }
    this->primitive_type_ = gfx::PrimitiveType::TriangleList;
    this->vertex_count_ = 4 * count;
    this->primitive_count_ = 2 * count;
    this->indexed_primitive_count_ = 2 * count;
    vertices_stale_ = true;
    if (sprites_.size() < count) sprites_.reserve(count);
    while (sprites_.size() < count) make_sprite();
}

template <class V>
void DS_SpriteArrayT<V>::make_sprite()
{
    const DS_BaseSpriteProp& d = *description_;
    SpriteRecord& sprite = sprites_.emplace_back();
    sprite.aspect = image_aspect_;
    const float r = static_cast<float>(core::crt_rand()) / static_cast<float>(core::crt_rand_max);
    sprite.size_factor = d.size_factor_min + r * (d.size_factor_max - d.size_factor_min);
    DS_BaseSpriteProp::set_half_extents(sprite, sprite.size_factor * static_cast<float>(d.size.value()) * 0.5f);
    sprite.fade_rate = core::crt_rand() % 2 == 0 ? d.fade_speed : -d.fade_speed;
    d.refresh_colour(sprite);
    // The family comes last, so it finds aspect, size factor and colour set and can replace the
    // defaults, as a still image does with position and axes.
    description_->initialise_sprite(sprite);
}

template <class V>
void DS_SpriteArrayT<V>::advance_sprites(float time)
{
    description_->advance_clock(time);
    for (SpriteRecord& sprite : sprites_) description_->advance_sprite(sprite);
}

template <class V>
void DS_SpriteArrayT<V>::write_sprite(V* out, const SpriteRecord& s) const
{
    // c is the corner at minus half of both axes. A centre of (100, 100) with half extents 20 and
    // 10 on the default axes gives c = (80, 90), and the vertices (80, 110), (80, 90), (120, 110)
    // and (120, 90).
    const core::Vector3 c{s.position.x - s.half_width * s.u_axis.x - s.half_height * s.v_axis.x,
                          s.position.y - s.half_width * s.u_axis.y - s.half_height * s.v_axis.y,
                          s.position.z - s.half_width * s.u_axis.z - s.half_height * s.v_axis.z};
    const core::Vector3 uw{2 * s.half_width * s.u_axis.x, 2 * s.half_width * s.u_axis.y, 2 * s.half_width * s.u_axis.z};
    const core::Vector3 vh{2 * s.half_height * s.v_axis.x, 2 * s.half_height * s.v_axis.y, 2 * s.half_height * s.v_axis.z};
    const DS_BaseSpriteProp& d = *description_;
    float v0 = s.v0, v1 = s.v1, u0 = s.u0, u1 = s.u1;
    if (d.flip_vertical.value() != 0) std::swap(v0, v1);
    if (d.flip_horizontal.value() != 0) std::swap(u0, u1);
    if (d.animated) {
        const std::uint32_t frames = std::max(d.frame_count, 1u);
        // The strip replaces the sprite's own u range, so the horizontal flip has to be applied
        // again. Frame 1 of 4 shows u from 0.25 to 0.5.
        u0 = static_cast<float>(strip_frame_) / static_cast<float>(frames);
        u1 = static_cast<float>(strip_frame_ + 1) / static_cast<float>(frames);
        if (d.flip_horizontal.value() != 0) std::swap(u0, u1);
    }
    out[0] = {c.x + vh.x, c.y + vh.y, c.z + vh.z, s.colour, u0, v1};
    out[1] = {c.x, c.y, c.z, s.colour, u0, v0};
    out[2] = {c.x + uw.x + vh.x, c.y + uw.y + vh.y, c.z + uw.z + vh.z, s.colour, u1, v1};
    out[3] = {c.x + uw.x, c.y + uw.y, c.z + uw.z, s.colour, u1, v0};
}

template <class V>
void DS_SpriteArrayT<V>::rebuild_vertices()
{
    DS_BaseSpriteProp& d = *description_;
    const std::uint32_t count = drawn_count();
    if (count == 0 || count != d.drawable_count() || count > sprites_.size()) return;
    V* vertices = this->lock_vertices();
    if (vertices == nullptr) return;
    if (d.animated) {
        // Once a rebuild, and every sprite shows the same frame. A negative rate gives a
        // negative period, which every rebuild has passed (checked once a sprite, it would step
        // the frame once a sprite, and a set of four sprites over four frames would stand
        // still); a rate of 0 gives an infinite period, which none has.
        const bool due = d.frame_rate < 0 || (d.frame_rate > 0 && d.local_time - strip_frame_time_ > 1.0f / d.frame_rate);
        if (due) {
            strip_frame_ = d.next_frame(strip_frame_);
            // The wait restarts from now and a rebuild steps at most one frame, so lost time is
            // not caught up. At a rate of 10 the frame changes once more than 0.1 s of local time
            // has passed.
            strip_frame_time_ = d.local_time;
        } else if (strip_frame_time_ > d.local_time) {
            // The local clock has gone back; without this the frame would stand still until the
            // clock passed the old time.
            strip_frame_time_ = 0;
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) write_sprite(vertices + 4 * i, sprites_[i]);
    this->unlock_vertices();
    vertices_stale_ = false;
}

template class DS_SpriteArrayT<DX_V::PCT>;
