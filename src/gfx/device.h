// gfx/device.h: the graphics device, the engine's Direct3D 9 style device over OpenGL 3.3.
//
// One device per window, each with its own GL context; a headless device owns a hidden window
// on SDL's offscreen driver. A device on a window draws straight into the window's framebuffer
// (present swaps, copying nothing); a headless device draws into an off-screen back buffer.
// Tests and `vlx render` read frames back from wherever they were drawn with read_pixels.
//
// The calls follow Direct3D 9 one for one, with our own types (gfx/types.h): begin/end scene,
// clear, present; render, texture stage and sampler states; transforms, one or more
// directional lights, a material; streams, indices, flexible vertex formats and vertex
// declarations; vertex and pixel shaders from Direct3D 9 bytecode with their constants; list and strip
// draws, indexed or not, from buffers or user memory; textures, render targets, depth-stencil
// surfaces; the lost, not-reset and reset states. The conventions every formula of the scene
// code assumes hold: row vectors (v x M), left-handed, top-left origin for targets and
// textures, depth 0..1, pre-transformed vertices in pixels with the Direct3D 9 pixel-centre
// rule (a quad from -0.5 covers whole pixels), 16-bit indices.
//
// Setters only record state; the draw builds the fixed-function program key from the state,
// finds or generates the GLSL program, and sends GL only the state that changed. The draw path
// allocates nothing and never throws. A draw whose program cannot be built is skipped and the
// failure reported once on stderr. Resources bind only to the device that made them; binding
// another device's resource is an invalid_call.
//
// Not provided: vertex blending, fog, point sprites, multisampling, multiple render targets,
// cube and volume textures.
//
// Depends on platform/window.h, platform/result.h, gfx resources and maths, SDL2, libepoxy.
// Threading: every call on the thread that created the device (the main thread). Several
// devices may live at once; each call makes its own context current when needed.
#pragma once

#include "gfx/adapter.h"
#include "gfx/buffer.h"
#include "core/math.h"
#include "gfx/shader.h"
#include "gfx/shader_program.h"
#include "gfx/surface.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "gfx/vertex_declaration.h"
#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Window;
}

namespace gfx {

namespace detail {
class DeviceCore;
}

enum class SwapEffect : std::uint32_t { Discard = 1, Flip = 2, Copy = 3 };

// Presentation intervals (D3DPRESENT_INTERVAL values).
namespace present_interval {
inline constexpr std::uint32_t default_interval = 0;  // wait for one retrace
inline constexpr std::uint32_t one = 1;
inline constexpr std::uint32_t immediate = 0x80000000u;
}  // namespace present_interval

// Present parameters (D3DPRESENT_PARAMETERS).
struct PresentParameters {
    std::uint32_t back_buffer_width = 0;           // pixels; 0 takes the window's drawable width
    std::uint32_t back_buffer_height = 0;          // pixels; 0 takes the window's drawable height
    Format back_buffer_format = Format::X8R8G8B8;  // A8R8G8B8 or X8R8G8B8
    std::uint32_t back_buffer_count = 1;
    SwapEffect swap_effect = SwapEffect::Discard;
    bool windowed = true;
    bool enable_auto_depth_stencil = false;
    Format auto_depth_stencil_format = Format::D16;  // D16, D24X8, D24S8 or D32
    std::uint32_t flags = 0;
    std::uint32_t fullscreen_refresh_rate = 0;  // Hz; 0 default
    std::uint32_t presentation_interval = present_interval::default_interval;
};

// Device capabilities (the subset of D3DCAPS9 the engine asks about).
struct Caps {
    DeviceKind kind = DeviceKind::Hardware;
    std::uint32_t max_texture_width = 0;   // pixels
    std::uint32_t max_texture_height = 0;  // pixels
    std::uint32_t max_texture_blend_stages = 8;
    std::uint32_t max_simultaneous_textures = 8;
    std::uint32_t max_active_lights = 8;
    std::uint32_t max_primitive_count = 0xFFFFF;
    bool hardware_transform_and_lighting = true;  // false on the software kind
    bool pure_device = false;
    bool bump_env_map = true;  // texture op BumpEnvMap
    bool separate_alpha_blend = true;
    bool non_pow2_textures = true;
};

// An image read back from a surface: 0xAARRGGBB words, rows top to bottom.
struct PixelImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<Color> pixels;

    [[nodiscard]] Color at(std::uint32_t x, std::uint32_t y) const { return pixels[y * width + x]; }
    // The same pixels as R, G, B, A bytes, rows top to bottom (what PNG writers take).
    [[nodiscard]] std::vector<std::uint8_t> rgba8() const;
};

// Counters for tests and benchmarks.
struct DeviceStats {
    std::uint64_t draws = 0;               // draw calls that reached GL
    std::uint64_t skipped_draws = 0;       // draws skipped (lost device, no program, bad arguments)
    std::uint64_t programs_built = 0;      // fixed-function programs generated and linked
    std::uint64_t program_switches = 0;    // glUseProgram calls
    std::uint64_t cached_programs = 0;     // programs in the cache now
    std::uint64_t gl_calls = 0;            // GL calls made for frames and draws (state, binds, draws)
    std::uint64_t shaders_translated = 0;  // shader functions translated (repeats share one)
};

class Device {
public:
    // A device on `window` (which must outlive it). Fails with not_available when no suitable
    // GL context can be made, invalid_call for unsupported present parameters.
    static platform::Result create(platform::Window& window, const PresentParameters& params, std::unique_ptr<Device>& out);
    // A device on a hidden window of SDL's offscreen driver (no display needed), whose back
    // buffer is `params`' size (0 in either dimension is taken as 1).
    static platform::Result create_headless(const PresentParameters& params, std::unique_ptr<Device>& out);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // ---- identity -----------------------------------------------------------------------
    [[nodiscard]] const AdapterInfo& adapter() const;
    [[nodiscard]] const Caps& caps() const;
    // CheckDeviceFormat: can a resource of this format be made with this usage?
    [[nodiscard]] bool check_format(Format format, std::uint32_t usage, ResourceType type) const;

    // ---- frame, present, loss ------------------------------------------------------------
    platform::Result begin_scene();
    platform::Result end_scene();
    // While on, every draw and clear goes through the whole pipeline (the program made and
    // bound, the driver's code for the state compiled, buffers filled) but draws its first
    // primitive only and touches at most one pixel of its target, where the scissor rectangle
    // would otherwise be. A frame that will show none of what it draws (a slide's first, under a
    // full fade) rehearses the frames after it: a software renderer compiles its code for each
    // new combination of state at its first draw.
    void set_rehearsal(bool on);
    // Clears the current render target (viewport or rectangles), depth and stencil.
    platform::Result clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil, const Rect* rects = nullptr,
                           std::uint32_t rect_count = 0);
    // Shows the frame: swaps the window's buffers (copying the back buffer on first when it is
    // off-screen); a headless device's frame stays in its back buffer. device_lost while lost.
    platform::Result present();
    // Waits until everything sent so far has been drawn. For timing (a headless present does
    // not wait); the frame path never calls it.
    void finish();
    // ok, device_lost (cannot be reset yet) or device_not_reset (reset now).
    [[nodiscard]] platform::Result test_cooperative_level() const;
    // Resets to new present parameters: back buffer and automatic depth surface remade, every
    // state back to its default. invalid_call while default-pool resources are alive (the
    // device stays not-reset), device_lost while the device cannot be reset yet.
    platform::Result reset(const PresentParameters& params);
    [[nodiscard]] const PresentParameters& present_parameters() const;
    [[nodiscard]] SurfaceDesc back_buffer_desc() const;
    platform::Result get_back_buffer(std::shared_ptr<Surface>& out);
    // Makes the device lost, as a display change would; with `resettable` it goes straight
    // to not-reset, otherwise it stays lost until make_resettable. For tests and the shell.
    void simulate_loss(bool resettable = true);
    void make_resettable();

    // ---- resources -----------------------------------------------------------------------
    // levels 0: the full chain down to 1x1. Render-target textures must be in the default pool.
    platform::Result create_texture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage, Format format,
                                    Pool pool, std::shared_ptr<Texture>& out);
    platform::Result create_vertex_buffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                                          std::shared_ptr<VertexBuffer>& out);
    platform::Result create_index_buffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                                         std::shared_ptr<IndexBuffer>& out);
    platform::Result create_render_target(std::uint32_t width, std::uint32_t height, Format format, std::shared_ptr<Surface>& out);
    platform::Result create_depth_stencil_surface(std::uint32_t width, std::uint32_t height, Format format, std::shared_ptr<Surface>& out);
    // Compiles and links a program (see gfx/shader_program.h). On failure the GL info log goes
    // to `log` when given and the result is fail.
    platform::Result create_shader_program(std::string_view vertex, std::string_view fragment, std::shared_ptr<ShaderProgram>& out,
                                           std::string* log = nullptr);

    // ---- targets -------------------------------------------------------------------------
    // Render target 0 only. Setting a target also sets the viewport to its whole size. A
    // target that is destroyed while bound is replaced by the back buffer.
    platform::Result set_render_target(std::uint32_t index, Surface* surface);
    platform::Result get_render_target(std::uint32_t index, std::shared_ptr<Surface>& out);
    // Null: no depth-stencil surface.
    platform::Result set_depth_stencil_surface(Surface* surface);
    platform::Result get_depth_stencil_surface(std::shared_ptr<Surface>& out);
    platform::Result set_viewport(const Viewport& viewport);
    [[nodiscard]] const Viewport& viewport() const;
    platform::Result set_scissor_rect(const Rect& rect);

    // ---- states --------------------------------------------------------------------------
    // State setters only record the value (GL hears of it at the next draw, and only if it
    // changed); they cannot fail, and a state or stage out of range is ignored.
    void set_render_state(RenderState state, std::uint32_t value);
    [[nodiscard]] std::uint32_t render_state(RenderState state) const;
    void set_texture_stage_state(std::uint32_t stage, TextureStageState state, std::uint32_t value);
    [[nodiscard]] std::uint32_t texture_stage_state(std::uint32_t stage, TextureStageState state) const;
    void set_sampler_state(std::uint32_t sampler, SamplerState state, std::uint32_t value);
    [[nodiscard]] std::uint32_t sampler_state(std::uint32_t sampler, SamplerState state) const;
    // Binds a texture to a stage (null unbinds). The device holds no reference: a texture
    // destroyed while bound is unbound.
    platform::Result set_texture(std::uint32_t stage, Texture* texture);
    [[nodiscard]] Texture* texture(std::uint32_t stage) const;

    void set_transform(TransformType type, const core::Matrix& matrix);
    [[nodiscard]] const core::Matrix& transform(TransformType type) const;
    void set_light(std::uint32_t index, const Light& light);
    void light_enable(std::uint32_t index, bool enable);
    void set_material(const Material& material);
    [[nodiscard]] const Material& material() const;

    // ---- vertex input --------------------------------------------------------------------
    void set_fvf(std::uint32_t fvf);
    [[nodiscard]] std::uint32_t fvf() const;
    // Stream 0 only. offset and stride in bytes.
    platform::Result set_stream_source(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset, std::uint32_t stride);
    platform::Result set_indices(IndexBuffer* buffer);
    // A program in place of the fixed-function pipeline; null goes back to fixed function.
    // While one is set it is drawn with, whatever shaders are bound.
    platform::Result set_shader_program(ShaderProgram* program);

    // ---- programmable shaders (Direct3D 9 bytecode) --------------------------------------
    // Elements in D3DVERTEXELEMENT9 numbers, up to an optional end marker; stream 0 only.
    // invalid_call for a list the device cannot draw.
    platform::Result create_vertex_declaration(std::span<const VertexElement> elements, std::shared_ptr<VertexDeclaration>& out);
    // Wins over the FVF while set; null (or set_fvf) goes back to the FVF.
    void set_vertex_declaration(VertexDeclaration* declaration);
    [[nodiscard]] VertexDeclaration* vertex_declaration() const;
    // vs_1_1 to vs_3_0 and ps_1_1 to ps_3_0 tokens, translated to GLSL once per distinct
    // function. invalid_call for tokens that are refused, with the reason in `diagnostic`.
    platform::Result create_vertex_shader(std::span<const std::uint32_t> tokens, std::shared_ptr<VertexShader>& out,
                                          std::string* diagnostic = nullptr);
    platform::Result create_pixel_shader(std::span<const std::uint32_t> tokens, std::shared_ptr<PixelShader>& out,
                                         std::string* diagnostic = nullptr);
    // Null: fixed function for that stage. A draw may mix a shader with fixed function.
    void set_vertex_shader(VertexShader* shader);
    void set_pixel_shader(PixelShader* shader);
    [[nodiscard]] VertexShader* vertex_shader() const;
    [[nodiscard]] PixelShader* pixel_shader() const;
    // Constants: `count` float4, int4 or BOOL registers from `start`; a range past the
    // register file (256 float4 for vertex shaders, 224 for pixel shaders, 16 int4, 16 BOOL)
    // is ignored.
    void set_vertex_shader_constant_f(std::uint32_t start, const float* data, std::uint32_t vec4_count);
    void set_vertex_shader_constant_i(std::uint32_t start, const std::int32_t* data, std::uint32_t int4_count);
    void set_vertex_shader_constant_b(std::uint32_t start, const std::int32_t* data, std::uint32_t bool_count);
    void set_pixel_shader_constant_f(std::uint32_t start, const float* data, std::uint32_t vec4_count);
    void set_pixel_shader_constant_i(std::uint32_t start, const std::int32_t* data, std::uint32_t int4_count);
    void set_pixel_shader_constant_b(std::uint32_t start, const std::int32_t* data, std::uint32_t bool_count);

    // ---- draws ---------------------------------------------------------------------------
    platform::Result draw_primitive(PrimitiveType type, std::uint32_t start_vertex, std::uint32_t primitive_count);
    platform::Result draw_indexed_primitive(PrimitiveType type, std::int32_t base_vertex_index, std::uint32_t min_vertex_index,
                                            std::uint32_t num_vertices, std::uint32_t start_index, std::uint32_t primitive_count);
    // Draws from user memory (small quads); the stream source is unset afterwards, as in
    // Direct3D 9.
    platform::Result draw_primitive_up(PrimitiveType type, std::uint32_t primitive_count, const void* vertices, std::uint32_t stride);
    platform::Result draw_indexed_primitive_up(PrimitiveType type, std::uint32_t min_vertex_index, std::uint32_t num_vertices,
                                               std::uint32_t primitive_count, const void* indices, Format index_format,
                                               const void* vertices, std::uint32_t stride);

    // ---- read-back -----------------------------------------------------------------------
    // Reads a colour surface (null: the back buffer) as 0xAARRGGBB rows, top row first.
    // The alpha of an X8R8G8B8 surface reads as 0xFF.
    platform::Result read_pixels(const Surface* surface, PixelImage& out);

    [[nodiscard]] DeviceStats stats() const;

    // ---- programs ------------------------------------------------------------------------
    // Lets go of every GL program (generated fixed-function ones, shader programs' and
    // translated shaders') not drawn with since the draw count was `draw` (stats().draws then):
    // a software renderer keeps the code it compiled for a program, half a megabyte or more,
    // while the program lives. Each is made again when a draw next needs it (from the driver's
    // shader cache, a few milliseconds). Returns how many went.
    std::size_t release_programs_unused_since(std::uint64_t draw);

private:
    explicit Device(std::unique_ptr<detail::DeviceCore> core);
    std::unique_ptr<detail::DeviceCore> core_;
};

}  // namespace gfx
