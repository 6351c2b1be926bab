// gfx/device_core.h: the device's inside: context, state, resources and the GL backend.
//
// Internal to the device. Device (gfx/device.h) checks arguments and forwards here; resources
// reach their device through this class. All state-changing GL calls of the draw path are made
// by the apply_* members below, each only when its dirty bit is set and the GL-side copy
// (gl_, gfx/gl_state.h) differs from what the draw needs; every such call goes through gl(),
// which counts it in the statistics. Resources only create, fill and free their own GL objects.
//
// Where frames go: a windowed device whose back buffer fits its window draws straight into the
// window's framebuffer (clip origin lower-left there, viewport and scissor flipped), so present
// only swaps; render targets of our own keep the upper-left origin. A headless device draws into
// an off-screen back buffer and present copies nothing. When a window surface must be combined
// with a surface of our own (window colour with another depth surface, or a render target with
// the window's depth), the device moves its back buffer off the window for good, copying what
// was drawn, and from then on present copies it onto the window.
//
// Depends on every gfx internal header, SDL2, libepoxy. Threading: the device's thread.
#pragma once

#include "gfx/adapter.h"
#include "gfx/device.h"
#include "gfx/device_state.h"
#include "gfx/fill_rule.h"
#include "gfx/gl_context.h"
#include "gfx/gl_state.h"
#include "gfx/program_cache.h"
#include "gfx/shader_cache.h"
#include "gfx/shader_constants.h"
#include "gfx/shader_link_cache.h"
#include "gfx/spare_texture_storage.h"
#include "platform/window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace gfx::detail {

class DeviceCore {
public:
    DeviceCore() = default;
    ~DeviceCore();
    DeviceCore(const DeviceCore&) = delete;
    DeviceCore& operator=(const DeviceCore&) = delete;

    platform::Result init(platform::Window& window, std::unique_ptr<platform::Window> owned, const PresentParameters& params);

    // ---- resources ----
    void add(Resource* resource) { resources_.push_back(resource); }
    void remove(Resource* resource) noexcept;
    // True when `resource` was made by this device and the device is still there. Only such
    // resources may be bound: another device's GL names mean nothing in this context, and
    // only the owning device unbinds a resource when it is destroyed.
    [[nodiscard]] bool owns(const Resource& resource) const { return resource.core_ == this; }
    void make_current() { context_.make_current(); }
    // Forgets what GL was told (GL names may be reused after a resource is destroyed).
    void invalidate_gl_state()
    {
        gl_.invalidate();
        sampler_dirty_ = 0xFF;
        dirty = dirty::all;
    }
    // Uploads pixels into a texture level (rows top to bottom).
    void upload_texture(unsigned name, std::uint32_t level, const Rect& rect, unsigned format, unsigned type, const void* pixels,
                        std::uint32_t row_length);
    void generate_mipmaps(unsigned name);
    void bind_texture_for_setup(unsigned name);
    // A texture name was deleted: GL unbound it, and the next name made may be the same
    // number, so no unit may be taken to hold what it held.
    void forget_texture_bindings() { gl_.textures.fill(GlState::unknown); }
    [[nodiscard]] std::size_t live_default_pool_resources() const;
    std::size_t release_programs_unused_since(std::uint64_t draw) noexcept;

    // ---- frame ----
    platform::Result clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil, const Rect* rects, std::uint32_t rect_count);
    platform::Result present();
    platform::Result reset(const PresentParameters& params);
    platform::Result read_pixels(const Surface& surface, PixelImage& out);
    // Makes the back buffer (and automatic depth surface) `params` asks for. The buffers a
    // reset lets go of (`old_back`, `old_depth`; null at creation) lend their storage when it
    // holds the new size.
    platform::Result make_back_buffer(const PresentParameters& params, const std::shared_ptr<Surface>& old_back = nullptr,
                                      const std::shared_ptr<Surface>& old_depth = nullptr);

    // ---- draws ----
    // Draws `count` vertices (or indices) of `type` from the vertex source given by the state
    // (or the stream buffer when `user_vertices` is set).
    platform::Result draw(PrimitiveType type, std::uint32_t primitive_count, std::uint32_t start, bool indexed, std::int32_t base_vertex,
                          const void* user_vertices, std::uint32_t user_stride, const void* user_indices, Format user_index_format,
                          std::uint32_t user_vertex_count);

    // ---- data the facade reads and writes ----
    DeviceState state;
    std::uint32_t dirty = dirty::all;
    UniformVersions versions;
    std::uint32_t textures_bound = 0;  // bit i: stage i has a texture
    platform::Result status = platform::results::ok;
    bool in_scene = false;
    bool rehearsal = false;  // draws and clears touch one pixel (Device::set_rehearsal)
    PresentParameters params;
    AdapterInfo adapter;
    Caps caps;
    ShaderConstants vs_constants;
    ShaderConstants ps_constants;
    ShaderCache shaders;
    SpareTextureStorage spare_texture;  // storage a texture let go of, for the next of its shape
    std::shared_ptr<Surface> back_buffer;
    std::shared_ptr<Surface> auto_depth;
    DeviceStats stats;

private:
    // Every GL call of frames and draws goes through here, so the statistics count them.
    template <class Fn, class... Args>
    void gl(Fn fn, Args... args)
    {
        ++stats.gl_calls;
        fn(args...);
    }
    void enable(GlState::Capability cap, bool on);
    bool select_program(GlProgram*& program, ProgramVariants::Variant*& variant);
    [[nodiscard]] LinkKey link_key() const;
    void upload_shader_uniforms(ShaderLink& link);
    void upload_uniforms(GlProgram& program);
    void upload_user_uniforms(ProgramVariants::Variant& variant, const ShaderProgram& program);
    void update_derived();
    void apply_framebuffer();
    void bind_draw_framebuffer(unsigned name);
    void leave_window();
    // Whether the window's framebuffer has alpha (A8R8G8B8) or the depth and stencil bits of a
    // depth format. Binds the window's framebuffer.
    [[nodiscard]] bool window_has(Format format);
    // GL window rectangle of a Direct3D rectangle (rows counted from the top) on the target.
    [[nodiscard]] std::array<std::int32_t, 4> gl_rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const;
    void apply_fixed_states();
    void apply_textures(std::uint32_t units);
    void apply_vertex_input(unsigned buffer, std::uint32_t offset, std::uint32_t stride);
    void bind_element_buffer(unsigned buffer);
    unsigned stream_upload(unsigned& buffer, std::size_t& capacity, std::size_t& offset, const void* data, std::size_t size,
                           unsigned target);
    void release_gl() noexcept;

    std::unique_ptr<platform::Window> owned_window_;  // headless devices own their window
    platform::Window* window_ = nullptr;
    GlContext context_;
    std::vector<Resource*> resources_;
    ProgramCache cache_;
    GlProgram* current_program_ = nullptr;
    ProgramVariants::Variant* current_variant_ = nullptr;
    ShaderLinkCache links_;
    ShaderLink* current_link_ = nullptr;

    // GL objects of the device itself.
    unsigned vao_ = 0;
    unsigned draw_fbo_ = 0;
    unsigned read_fbo_ = 0;
    std::array<unsigned, max_samplers> samplers_{};
    unsigned stream_vbo_ = 0;
    unsigned stream_ibo_ = 0;
    std::size_t stream_vbo_capacity_ = 0;
    std::size_t stream_vbo_offset_ = 0;
    std::size_t stream_ibo_capacity_ = 0;
    std::size_t stream_ibo_offset_ = 0;

    // What GL has now, so unchanged state is not sent again.
    GlState gl_;
    std::uint32_t sampler_dirty_ = 0xFF;
    std::uint32_t mirror_as_clamp_ = 0;              // bit i: stage i's mirrored addressing is sampled clamped
    bool blend_is_identity_ = false;                 // blending on, but the source alpha is 1: GL blends nothing
    bool target_is_window_ = false;                  // the bound colour target is the window's framebuffer
    FillRule target_fill_rule_ = FillRule::Shifted;  // of our own targets, probed at creation
    FillRule window_fill_rule_ = FillRule::Shifted;  // of the window's framebuffer
    std::array<float, 2> raster_{0.5f, 1.0f};        // vl_raster: shift (pixels), clip-space y sign
    std::uint32_t target_height_ = 0;                // pixels, of the bound colour target
    // Size of the GL storage behind an off-screen back buffer and its automatic depth surface
    // (0 while the back buffer is the window's): larger than they are after a reset to a
    // smaller size kept it, the back buffer then being its upper-left part.
    std::uint32_t back_storage_width_ = 0;
    std::uint32_t back_storage_height_ = 0;

    // Values derived from the transforms and lights, recomputed when their versions move.
    std::uint64_t derived_transforms_ = 0;
    std::uint64_t derived_lighting_ = 0;
    core::Matrix world_view_;
    core::Matrix world_view_proj_;
    core::Matrix normal_matrix_;
    std::array<float, 4 * max_lights> light_dir_{};
    std::array<float, 4 * max_lights> light_diffuse_{};
    std::array<float, 4 * max_lights> light_specular_{};
    std::array<float, 4 * max_lights> light_ambient_{};

    friend class gfx::Device;
};

}  // namespace gfx::detail
