// Index: creation | identity | frame and loss | resources | targets | states | vertex input |
//        draws | read-back.
#include "gfx/device.h"
#include "gfx/pixel_centre.h"

#include "gfx/device_core.h"
#include "gfx/fixed_function.h"
#include "gfx/format.h"
#include "platform/window.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace gfx {

using platform::Result;
namespace results = platform::results;

namespace {

// The stage is unsigned, so one comparison covers the whole range: a negative number cast by a
// caller arrives as a huge value and is refused. The setters and getters below call this before
// they use a stage to index the state arrays.
bool stage_ok(std::uint32_t stage) { return stage < static_cast<std::uint32_t>(max_texture_stages); }

// Setters compare what they are given with what is stored, so setting a value again sends
// nothing to GL; these are plain structs of numbers, compared as stored.
template <class T>
bool same(const T& a, const T& b)
{
    // The comparison is of bytes, not of values. A float 0.0 replaced by -0.0 counts as a change,
    // while a NaN stored again with the same bits counts as equal, which == would not give. T has
    // to be trivially copyable.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Which uniform groups a texture stage state feeds, or the program key.
std::uint32_t stage_state_dirty(TextureStageState s)
{
    // The states listed here choose operations, arguments or coordinates, so they alter the
    // generated program. The rest give 0; the bump-environment values among them are tracked by a
    // version count in set_texture_stage_state instead.
    switch (s) {
    case TextureStageState::ColorOp:
    case TextureStageState::ColorArg1:
    case TextureStageState::ColorArg2:
    case TextureStageState::AlphaOp:
    case TextureStageState::AlphaArg1:
    case TextureStageState::AlphaArg2:
    case TextureStageState::TexCoordIndex:
    case TextureStageState::TextureTransformFlags:
    case TextureStageState::ColorArg0:
    case TextureStageState::AlphaArg0:
    case TextureStageState::ResultArg: return detail::dirty::program;
    default: return 0;
    }
}

std::uint32_t words_of(GLenum type)
{
    // Counts the 32-bit words of one array element, columns times rows for a matrix. Scalars and
    // samplers fall to the default of 1. The caller multiplies by the array length.
    switch (type) {
    case GL_FLOAT_VEC2: return 2;
    case GL_FLOAT_VEC3: return 3;
    case GL_FLOAT_VEC4: return 4;
    case GL_FLOAT_MAT2: return 4;
    case GL_FLOAT_MAT3: return 9;
    case GL_FLOAT_MAT4: return 16;
    default: return 1;
    }
}

// A GL buffer of `length` bytes for a vertex or index buffer. It is bound to the copy target,
// which leaves the vertex and index bindings the draw path keeps track of untouched.
GLuint make_gl_buffer(detail::DeviceCore& core, std::uint32_t length, std::uint32_t usage_flags)
{
    // GL names belong to a context and several devices may be alive, so this device's context must
    // be current before the name is generated.
    core.make_current();
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    // The null pointer reserves storage without filling it; bytes reach GL later, when a lock
    // ends. The dynamic usage flag selects the streaming hint, which affects where the driver may
    // place the storage and not what can be done with it.
    glBufferData(GL_COPY_WRITE_BUFFER, length, nullptr, (usage_flags & usage::dynamic) != 0 ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    return name;
}

const char* vertex_interface()
{
    // GLSL wants the version directive ahead of other code, so this text has to come first in the
    // joined source, and a caller's vertex text must neither carry its own directive nor declare
    // these names again. The vl_ prefix also matters: create_shader_program uses it to leave the
    // device's uniforms out of the program's table.
    return "#version 330 core\n"
           "layout(location = 0) in vec4 vl_position;\n"
           "layout(location = 1) in vec3 vl_normal;\n"
           "layout(location = 3) in vec4 vl_diffuse;\n"
           "layout(location = 4) in vec4 vl_specular;\n"
           "layout(location = 5) in vec4 vl_texcoord0;\n"
           "layout(location = 6) in vec4 vl_texcoord1;\n"
           "layout(location = 7) in vec4 vl_texcoord2;\n"
           "layout(location = 8) in vec4 vl_texcoord3;\n"
           "layout(location = 9) in vec4 vl_texcoord4;\n"
           "layout(location = 10) in vec4 vl_texcoord5;\n"
           "layout(location = 11) in vec4 vl_texcoord6;\n"
           "layout(location = 12) in vec4 vl_texcoord7;\n"
           "uniform mat4 vl_world_view_proj;\n"
           "uniform mat4 vl_world_view;\n"
           "uniform vec4 vl_viewport;\n"
           "out vec4 vl_color0;\n"
           "out vec4 vl_color1;\n"
           "out vec4 vl_tex[8];\n";
}

}  // namespace

std::vector<std::uint8_t> PixelImage::rgba8() const
{
    std::vector<std::uint8_t> out(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Color c = pixels[i];
        // Each cast keeps the low byte of the shifted word. For 0x80FF4020 the four bytes written
        // are FF, 40, 20 and then 80, so alpha moves from the front of the word to the end of the
        // pixel.
        out[i * 4 + 0] = static_cast<std::uint8_t>(c >> 16);
        out[i * 4 + 1] = static_cast<std::uint8_t>(c >> 8);
        out[i * 4 + 2] = static_cast<std::uint8_t>(c);
        out[i * 4 + 3] = static_cast<std::uint8_t>(c >> 24);
    }
    return out;
}

// ---- creation ------------------------------------------------------------------------------

Device::Device(std::unique_ptr<detail::DeviceCore> core) : core_(std::move(core)) {}

// Defined here and not in the header because the header only forward-declares DeviceCore, and
// unique_ptr needs the complete type to delete it.
Device::~Device() = default;

Result Device::create(platform::Window& window, const PresentParameters& params, std::unique_ptr<Device>& out)
{
    // Emptied first, so a failure leaves the caller with null. A device already held in `out`
    // loses this owner before the new core is initialised.
    out.reset();
    auto core = std::make_unique<detail::DeviceCore>();
    // The null second argument is the place where create_headless hands over a window to own. Here
    // the window stays the caller's.
    const Result r = core->init(window, nullptr, params);
    if (platform::failed(r)) return r;
    // Uses new directly because the constructor is private, which std::make_unique could not
    // reach.
    out.reset(new Device(std::move(core)));
    return results::ok;
}

Result Device::create_headless(const PresentParameters& params, std::unique_ptr<Device>& out)
{
    out.reset();
    PresentParameters p = params;
    // In PresentParameters a size of 0 means the window's drawable size, but here the window is
    // itself made from these numbers. Raising 0 to 1 settles the size first: 0 by 600 becomes 1 by
    // 600.
    p.back_buffer_width = std::max(1u, p.back_buffer_width);
    p.back_buffer_height = std::max(1u, p.back_buffer_height);
    std::unique_ptr<platform::Window> window;
    // The window reports failure by throwing, while callers of this function expect a result code,
    // so the exception is turned into one here.
    try {
        window = std::make_unique<platform::Window>(
            "vistaloom", platform::WindowRect{0, 0, static_cast<int>(p.back_buffer_width), static_cast<int>(p.back_buffer_height)},
            platform::WindowStyle::Hidden, platform::VideoDriver::Offscreen);
    } catch (const std::runtime_error&) {
        return results::not_available;
    }
    auto core = std::make_unique<detail::DeviceCore>();
    // Taken before the move below. Function arguments are evaluated in no fixed order, so writing
    // *window beside std::move(window) could dereference an emptied pointer. The reference stays
    // valid because moving the unique_ptr does not move the window.
    platform::Window& w = *window;
    const Result r = core->init(w, std::move(window), p);
    if (platform::failed(r)) return r;
    out.reset(new Device(std::move(core)));
    return results::ok;
}

// ---- identity ------------------------------------------------------------------------------

const AdapterInfo& Device::adapter() const { return core_->adapter; }
const Caps& Device::caps() const { return core_->caps; }

bool Device::check_format(Format format, std::uint32_t usage_flags, ResourceType type) const
{
    const detail::FormatInfo* info = detail::format_info(format);
    // Buffers are answered before the test for a missing format entry, so the answer for them does
    // not depend on the format table. A vertex buffer has no pixel format, hence Unknown is the
    // one value accepted.
    if (type == ResourceType::VertexBuffer) return format == Format::Unknown;
    if (type == ResourceType::IndexBuffer) return format == Format::Index16 || format == Format::Index32;
    if (info == nullptr) return false;
    // Depth usage is settled first and decides alone. After the next line the format is known to
    // be a colour format, so the render-target test need not consider depth again.
    if ((usage_flags & usage::depth_stencil) != 0) return info->depth;
    if (info->depth) return false;
    if ((usage_flags & usage::render_target) != 0) return info->render_target && info->block_bytes == 0;
    return true;
}

// ---- frame and loss ------------------------------------------------------------------------

Result Device::begin_scene()
{
    // Scenes do not nest: a second begin without an end is refused and leaves the open scene as it
    // was.
    if (core_->in_scene) return results::invalid_call;
    core_->in_scene = true;
    return results::ok;
}

Result Device::end_scene()
{
    if (!core_->in_scene) return results::invalid_call;
    core_->in_scene = false;
    return results::ok;
}

void Device::set_rehearsal(bool on)
{
    core_->rehearsal = on;
    // Rehearsal takes the place of the scissor rectangle, so the rectangle has to be sent again
    // both when it starts and when it stops. Without this bit, the old one could remain in GL.
    core_->dirty |= detail::dirty::scissor;
}

Result Device::clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil, const Rect* rects, std::uint32_t rect_count)
{
    // The pointer and the count must agree. A null pointer with a count of 2 is refused, and so is
    // a valid pointer with a count of 0; null with 0 means no rectangles were given.
    if ((rects == nullptr) != (rect_count == 0)) return results::invalid_call;
    return core_->clear(flags, color, z, stencil, rects, rect_count);
}

Result Device::present() { return core_->present(); }

void Device::finish()
{
    // glFinish waits on the current context, so without this the wait could be for another
    // device's work.
    core_->make_current();
    glFinish();
}

Result Device::test_cooperative_level() const { return core_->status; }

Result Device::reset(const PresentParameters& params) { return core_->reset(params); }

const PresentParameters& Device::present_parameters() const { return core_->params; }

SurfaceDesc Device::back_buffer_desc() const { return core_->back_buffer->desc(); }

Result Device::get_back_buffer(std::shared_ptr<Surface>& out)
{
    out = core_->back_buffer;
    return results::ok;
}

// Changes the status alone and leaves GL objects and recorded state untouched.
// test_cooperative_level reports the new value at once.
void Device::simulate_loss(bool resettable) { core_->status = resettable ? results::device_not_reset : results::device_lost; }

void Device::make_resettable()
{
    // Acts on a lost device and no other: one that is working stays ok, and one already waiting
    // for a reset is unchanged.
    if (core_->status == results::device_lost) core_->status = results::device_not_reset;
}

// ---- resources -----------------------------------------------------------------------------

Result Device::create_texture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage_flags, Format format,
                              Pool pool, std::shared_ptr<Texture>& out)
{
    out.reset();
    const detail::FormatInfo* info = detail::format_info(format);
    if (info == nullptr || info->depth || width == 0 || height == 0) return results::invalid_call;
    if (width > core_->adapter.max_texture_size || height > core_->adapter.max_texture_size) return results::invalid_call;
    const bool render_target = (usage_flags & usage::render_target) != 0;
    // Render-target textures are held to the default pool and to formats marked as renderable.
    // Both tests run before a GL name exists, so a refusal has nothing to release.
    if (render_target && (pool != Pool::Default || !info->render_target)) return results::invalid_call;
    if ((usage_flags & usage::dynamic) != 0 && pool == Pool::Managed) return results::invalid_call;
    // Counts the levels down to 1x1, following the longer side. For 256 by 64, 256 >> 8 is still 1
    // and 256 >> 9 is 0, so the loop ends with 9 levels: 256, 128, 64 and so on to 1.
    std::uint32_t full = 1;
    while ((width >> full) > 0 || (height >> full) > 0) ++full;
    // Zero asks for the full chain and a larger number is cut to it, so with 9 possible levels
    // both 0 and 12 give 9, while 4 stays 4.
    if (levels == 0 || levels > full) levels = levels == 0 ? full : std::min(levels, full);
    if ((usage_flags & usage::autogen_mipmap) != 0 && info->block_bytes != 0) return results::invalid_call;
    core_->make_current();
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return results::out_of_video_memory;
    out = std::make_shared<Texture>(*core_, width, height, levels, usage_flags, format, pool, name);
    return results::ok;
}

Result Device::create_vertex_buffer(std::uint32_t length, std::uint32_t usage_flags, std::uint32_t fvf, Pool pool,
                                    std::shared_ptr<VertexBuffer>& out)
{
    out.reset();
    // Limits a buffer to 2^30 bytes, one gibibyte, and refuses an empty one. The check comes
    // before make_gl_buffer, so a refused call creates no GL object.
    if (length == 0 || length > (1u << 30)) return results::invalid_call;
    out = std::make_shared<VertexBuffer>(*core_, length, usage_flags, fvf, pool, make_gl_buffer(*core_, length, usage_flags));
    return results::ok;
}

Result Device::create_index_buffer(std::uint32_t length, std::uint32_t usage_flags, Format format, Pool pool,
                                   std::shared_ptr<IndexBuffer>& out)
{
    out.reset();
    // The same length limits as for vertex buffers. The format must be one of the two index
    // formats, since it fixes the width at which the bytes are read as indices.
    if (length == 0 || length > (1u << 30) || (format != Format::Index16 && format != Format::Index32)) {
        return results::invalid_call;
    }
    out = std::make_shared<IndexBuffer>(*core_, length, usage_flags, format, pool, make_gl_buffer(*core_, length, usage_flags));
    return results::ok;
}

Result Device::create_render_target(std::uint32_t width, std::uint32_t height, Format format, std::shared_ptr<Surface>& out)
{
    out.reset();
    const detail::FormatInfo* info = detail::format_info(format);
    if (info == nullptr || !info->render_target || width == 0 || height == 0 || width > core_->adapter.max_texture_size ||
        height > core_->adapter.max_texture_size) {
        return results::invalid_call;
    }
    core_->make_current();
    GLuint name = 0;
    glGenTextures(1, &name);
    core_->bind_texture_for_setup(name);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info->gl_internal), static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 info->gl_format, info->gl_type, nullptr);
    // This texture has a single level, but GL's default minification filter expects mipmaps and
    // its default maximum level is 1000. Without this limit the texture would be incomplete and
    // could not be sampled properly under that filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    const SurfaceDesc desc{format, ResourceType::Surface, usage::render_target, Pool::Default, width, height};
    out = std::make_shared<Surface>(*core_, desc, name, false, false);
    return results::ok;
}

Result Device::create_depth_stencil_surface(std::uint32_t width, std::uint32_t height, Format format, std::shared_ptr<Surface>& out)
{
    out.reset();
    const detail::FormatInfo* info = detail::format_info(format);
    if (info == nullptr || !info->depth || width == 0 || height == 0 || width > core_->adapter.max_texture_size ||
        height > core_->adapter.max_texture_size) {
        return results::invalid_call;
    }
    core_->make_current();
    GLuint rb = 0;
    // A renderbuffer can be attached to a framebuffer but not sampled as a texture, so depth
    // surfaces made here serve for testing and not as shader input.
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, info->gl_internal, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    const SurfaceDesc desc{format, ResourceType::Surface, usage::depth_stencil, Pool::Default, width, height};
    out = std::make_shared<Surface>(*core_, desc, rb, true, false);
    return results::ok;
}

Result Device::create_shader_program(std::string_view vertex, std::string_view fragment, std::shared_ptr<ShaderProgram>& out,
                                     std::string* log)
{
    out.reset();
    if (fragment.empty()) return results::invalid_call;
    core_->make_current();
    // The order of the pieces matters: the version line and inputs, then the pixel-centre code,
    // then the caller's text, which can thus use what comes before it. With no vertex text the
    // string stays empty, and that emptiness is what marks the program as having no vertex stage
    // of its own.
    std::string vs = vertex.empty() ? std::string() : std::string(vertex_interface()) + detail::pixel_centre_glsl + std::string(vertex);
    std::string fs = detail::fragment_interface() + std::string(fragment);
    // Link once now: errors surface at creation, and the active uniforms become the table.
    // Without a vertex program of its own, the probe's vertex stage feeds every input from an
    // attribute: fed constants, the linker would fold them into the fragment program and drop
    // uniforms that the real variants use (a uniform only ever multiplied by vl_tex[0]).
    detail::GlProgram probe;
    const std::string probe_vs = vs.empty() ? detail::generate_vertex_shader(detail::probe_key()) : vs;
    std::string text;
    probe.build(probe_vs, fs, &text);
    // The log is written on failure alone, so a caller's string keeps its old contents after a
    // success. `out` was emptied at the start and remains null here.
    if (probe.failed) {
        if (log != nullptr) *log = text;
        return results::fail;
    }
    std::vector<ShaderProgram::Uniform> uniforms;
    GLint count = 0;
    glGetProgramiv(probe.name, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(probe.name, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        std::string n(name, static_cast<std::size_t>(length));
        // GL reports an array uniform under the name of its first element. Cutting the suffix
        // turns "weights[0]" into "weights", the name used in the source.
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and a name with vl_ further in is kept.
        if (n.rfind("vl_", 0) == 0) continue;  // the device's own uniforms
        ShaderProgram::Uniform u;
        u.name = std::move(n);
        u.gl_type = type;
        u.array_size = size;
        // The total for the whole uniform: a mat4 array of 2 takes 16 * 2 = 32 words, and a lone
        // vec3 takes 3.
        u.words = static_cast<std::size_t>(words_of(type)) * static_cast<std::size_t>(std::max(1, size));
        uniforms.push_back(std::move(u));
    }
    // The sources are moved into the program, so this must come after the probe has been built
    // from them.
    out = std::make_shared<ShaderProgram>(*core_, std::move(vs), std::move(fs));
    // The probe is dropped: variants are linked per vertex key at draw time.
    out->define_uniforms(std::move(uniforms));
    return results::ok;
}

// ---- targets -------------------------------------------------------------------------------

Result Device::set_render_target(std::uint32_t index, Surface* surface)
{
    // Null is refused here, unlike for the depth surface, because there must be a colour target at
    // all times: set_viewport and get_render_target dereference the stored pointer without testing
    // it. The null test also has to precede the calls on the surface.
    if (index != 0 || surface == nullptr || surface->is_depth() || !core_->owns(*surface) ||
        (surface->desc().usage & usage::render_target) == 0) {
        return results::invalid_call;
    }
    detail::DeviceCore& c = *core_;
    const Viewport whole{0, 0, surface->width(), surface->height(), 0.0f, 1.0f};
    // Both parts must match before the call is skipped. Setting the same target again while a
    // smaller viewport is in force still has work to do, which is to restore the viewport to the
    // full size.
    if (c.state.render_target == surface && same(c.state.viewport, whole)) return results::ok;
    c.state.render_target = surface;
    c.state.viewport = whole;
    c.dirty |= detail::dirty::framebuffer | detail::dirty::viewport;
    ++c.versions.viewport;
    return results::ok;
}

Result Device::get_render_target(std::uint32_t index, std::shared_ptr<Surface>& out)
{
    out.reset();
    if (index != 0) return results::invalid_call;
    // The state holds a plain pointer, so an owning one is recovered from the surface itself. The
    // caller then shares ownership, which the binding alone does not provide.
    out = core_->state.render_target->shared_from_this();
    return results::ok;
}

Result Device::set_depth_stencil_surface(Surface* surface)
{
    // Null passes and means drawing without depth. A surface that is given must be a depth surface
    // made by this device.
    if (surface != nullptr && (!surface->is_depth() || !core_->owns(*surface))) return results::invalid_call;
    if (core_->state.depth_stencil == surface) return results::ok;
    core_->state.depth_stencil = surface;
    core_->dirty |= detail::dirty::framebuffer;
    return results::ok;
}

Result Device::get_depth_stencil_surface(std::shared_ptr<Surface>& out)
{
    out.reset();
    if (core_->state.depth_stencil == nullptr) return results::not_available;  // D3DERR_NOTFOUND's role
    out = core_->state.depth_stencil->shared_from_this();
    return results::ok;
}

Result Device::set_viewport(const Viewport& viewport)
{
    // The limits are those of the target bound now, so the target has to be set before the
    // viewport; set_render_target would overwrite an earlier one anyway. On a target 640 wide, x
    // 100 with width 600 reaches 700 and is refused, while x 40 just fits.
    const Surface& target = *core_->state.render_target;
    // In 64 bits: a large x or y must not wrap the sum back inside the target.
    if (viewport.width == 0 || viewport.height == 0 || std::uint64_t{viewport.x} + viewport.width > target.width() ||
        std::uint64_t{viewport.y} + viewport.height > target.height()) {
        return results::invalid_call;
    }
    if (same(core_->state.viewport, viewport)) return results::ok;
    core_->state.viewport = viewport;
    core_->dirty |= detail::dirty::viewport;
    ++core_->versions.viewport;
    return results::ok;
}

const Viewport& Device::viewport() const { return core_->state.viewport; }

Result Device::set_scissor_rect(const Rect& rect)
{
    if (same(core_->state.scissor, rect)) return results::ok;
    core_->state.scissor = rect;
    core_->dirty |= detail::dirty::scissor;
    return results::ok;
}

// ---- states --------------------------------------------------------------------------------

void Device::set_render_state(RenderState state, std::uint32_t value)
{
    const auto index = static_cast<std::uint32_t>(state);
    if (index >= render_state_count) return;
    detail::DeviceCore& c = *core_;
    if (c.state.render[index] == value) return;
    c.state.render[index] = value;
    // The dirty bits and the version counts below serve different needs. The bits say what the
    // next draw must set up again; the counts mark a change in numbers passed to programs, here
    // the texture factor, the alpha reference and the ambient colour.
    c.dirty |= detail::render_state_dirty(state);
    switch (state) {
    case RenderState::TextureFactor:
    case RenderState::AlphaRef: ++c.versions.stage_constants; break;
    case RenderState::Ambient: ++c.versions.lighting; break;
    default: break;
    }
}

std::uint32_t Device::render_state(RenderState state) const
{
    const auto index = static_cast<std::uint32_t>(state);
    // An index out of range reads as 0, which a caller cannot tell from a state whose value is 0.
    return index < render_state_count ? core_->state.render[index] : 0;
}

void Device::set_texture_stage_state(std::uint32_t stage, TextureStageState state, std::uint32_t value)
{
    const auto index = static_cast<std::uint32_t>(state);
    if (!stage_ok(stage) || index >= texture_stage_state_count) return;
    detail::DeviceCore& c = *core_;
    std::uint32_t& slot = c.state.stage[stage][index];
    if (slot == value) return;
    slot = value;
    c.dirty |= stage_state_dirty(state);
    // The first test relies on the four matrix entries being consecutive in the enum; scale and
    // offset are named separately. Their values are constants of the program and not part of its
    // shape, so a count moves and no rebuild is requested.
    if ((state >= TextureStageState::BumpEnvMat00 && state <= TextureStageState::BumpEnvMat11) ||
        state == TextureStageState::BumpEnvLScale || state == TextureStageState::BumpEnvLOffset) {
        ++c.versions.stage_constants;
    }
}

std::uint32_t Device::texture_stage_state(std::uint32_t stage, TextureStageState state) const
{
    const auto index = static_cast<std::uint32_t>(state);
    return stage_ok(stage) && index < texture_stage_state_count ? core_->state.stage[stage][index] : 0;
}

void Device::set_sampler_state(std::uint32_t sampler, SamplerState state, std::uint32_t value)
{
    const auto index = static_cast<std::uint32_t>(state);
    if (sampler >= static_cast<std::uint32_t>(max_samplers) || index >= sampler_state_count) return;
    detail::DeviceCore& c = *core_;
    std::uint32_t& slot = c.state.sampler[sampler][index];
    if (slot == value) return;
    slot = value;
    // One bit per sampler, so changing sampler 3 sets 0x8 and leaves the others alone.
    c.sampler_dirty_ |= 1u << sampler;
}

std::uint32_t Device::sampler_state(std::uint32_t sampler, SamplerState state) const
{
    const auto index = static_cast<std::uint32_t>(state);
    return sampler < static_cast<std::uint32_t>(max_samplers) && index < sampler_state_count ? core_->state.sampler[sampler][index] : 0;
}

Result Device::set_texture(std::uint32_t stage, Texture* texture)
{
    if (!stage_ok(stage)) return results::invalid_call;
    if (texture != nullptr && !core_->owns(*texture)) return results::invalid_call;
    detail::DeviceCore& c = *core_;
    // Stored on every accepted call, even if the texture is the same. The program depends on
    // whether a stage has a texture, not on which one, so replacing one texture by another marks
    // nothing dirty below.
    c.state.textures[stage] = texture;
    const std::uint32_t bit = 1u << stage;
    // Sets or clears this stage's bit. With stage 0 bound the mask is 1; binding stage 1 gives 3,
    // and unbinding stage 0 then gives 2. Each of those steps changes the mask and so asks for a
    // program again.
    const std::uint32_t bound = texture != nullptr ? (c.textures_bound | bit) : (c.textures_bound & ~bit);
    if (bound != c.textures_bound) {
        c.textures_bound = bound;
        c.dirty |= detail::dirty::program;  // a stage without texture passes current on
    }
    return results::ok;
}

Texture* Device::texture(std::uint32_t stage) const { return stage_ok(stage) ? core_->state.textures[stage] : nullptr; }

void Device::set_transform(TransformType type, const core::Matrix& matrix)
{
    detail::DeviceCore& c = *core_;
    switch (type) {
    case TransformType::World:
    case TransformType::View:
    case TransformType::Projection: {
        core::Matrix& slot = type == TransformType::World ? c.state.world : type == TransformType::View ? c.state.view : c.state.projection;
        if (same(slot, matrix)) return;
        slot = matrix;
        break;
    }
    default: {
        // The subtraction is unsigned, so a type below Texture0 wraps to a huge number and the one
        // upper-bound test refuses it along with those above the last stage.
        const auto t = static_cast<std::uint32_t>(type) - static_cast<std::uint32_t>(TransformType::Texture0);
        if (t >= static_cast<std::uint32_t>(max_texture_stages)) return;
        if (same(c.state.texture_matrix[t], matrix)) return;
        c.state.texture_matrix[t] = matrix;
        ++c.versions.texture_matrices;
        return;
    }
    }
    // Reached by world, view and projection alone, which share one count. Texture matrices have
    // their own and return before this point.
    ++c.versions.transforms;
}

const core::Matrix& Device::transform(TransformType type) const
{
    const detail::DeviceState& s = core_->state;
    switch (type) {
    case TransformType::World: return s.world;
    case TransformType::View: return s.view;
    case TransformType::Projection: return s.projection;
    default: {
        const auto t = static_cast<std::uint32_t>(type) - static_cast<std::uint32_t>(TransformType::Texture0);
        // The function returns a reference and so needs some matrix to refer to. A type out of
        // range, including one that wrapped below Texture0, yields the last stage's matrix.
        return s.texture_matrix[std::min<std::uint32_t>(t, max_texture_stages - 1)];
    }
    }
}

void Device::set_light(std::uint32_t index, const Light& light)
{
    if (index >= static_cast<std::uint32_t>(max_lights)) return;
    detail::DeviceCore& c = *core_;
    if (same(c.state.lights[index], light)) return;
    // Must be read before the assignment overwrites the old light.
    const bool type_changed = c.state.lights[index].type != light.type;
    c.state.lights[index] = light;
    ++c.versions.lighting;
    // The kind of light is part of the program, while its colours and direction are only values. A
    // disabled light can change kind without a new program, because light_enable marks the program
    // dirty when the light is turned on.
    if (type_changed && c.state.light_enabled[index]) c.dirty |= detail::dirty::program;
}

void Device::light_enable(std::uint32_t index, bool enable)
{
    if (index >= static_cast<std::uint32_t>(max_lights)) return;
    detail::DeviceCore& c = *core_;
    if (c.state.light_enabled[index] == enable) return;
    c.state.light_enabled[index] = enable;
    ++c.versions.lighting;
    c.dirty |= detail::dirty::program;
}

void Device::set_material(const Material& material)
{
    if (same(core_->state.material, material)) return;
    core_->state.material = material;
    ++core_->versions.lighting;
}

const Material& Device::material() const { return core_->state.material; }

// ---- vertex input --------------------------------------------------------------------------

void Device::set_fvf(std::uint32_t code)
{
    detail::DeviceCore& c = *core_;
    // The same code is not enough to return early. If a vertex declaration is bound, the call
    // still has to remove it so that the code takes effect again.
    if (c.state.fvf == code && c.state.declaration == nullptr) return;
    c.state.fvf = code;
    c.state.declaration = nullptr;  // the latest of the two wins, as in Direct3D 9
    c.dirty |= detail::dirty::program | detail::dirty::vertex_input;
}

std::uint32_t Device::fvf() const { return core_->state.fvf; }

Result Device::set_stream_source(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset, std::uint32_t stride)
{
    if (stream != 0) return results::invalid_call;
    // An offset equal to the size is accepted and leaves no bytes to read. Null unbinds the
    // stream, and then the offset is not checked.
    if (buffer != nullptr && (!core_->owns(*buffer) || offset > buffer->size())) return results::invalid_call;
    detail::DeviceState& s = core_->state;
    // No dirty bit is set here or in set_indices, so whatever uses these bindings has to read them
    // from the state.
    s.stream = buffer;
    s.stream_offset = offset;
    s.stream_stride = stride;
    return results::ok;
}

Result Device::set_indices(IndexBuffer* buffer)
{
    if (buffer != nullptr && !core_->owns(*buffer)) return results::invalid_call;
    core_->state.indices = buffer;
    return results::ok;
}

Result Device::set_shader_program(ShaderProgram* program)
{
    if (program != nullptr && !core_->owns(*program)) return results::invalid_call;
    detail::DeviceCore& c = *core_;
    if (c.state.program == program) return results::ok;
    c.state.program = program;
    // The variant was linked for the previous program. Clearing it makes the next draw choose one
    // that belongs to the new program.
    c.current_variant_ = nullptr;
    c.dirty |= detail::dirty::program;
    return results::ok;
}

// ---- draws ---------------------------------------------------------------------------------

Result Device::draw_primitive(PrimitiveType type, std::uint32_t start_vertex, std::uint32_t primitive_count)
{
    // The four draw calls share one routine. Null vertex and index pointers select the bound
    // buffers, and the false says the draw is not indexed.
    return core_->draw(type, primitive_count, start_vertex, false, 0, nullptr, 0, nullptr, Format::Unknown, 0);
}

Result Device::draw_indexed_primitive(PrimitiveType type, std::int32_t base_vertex_index, std::uint32_t /*min_vertex_index*/,
                                      std::uint32_t /*num_vertices*/, std::uint32_t start_index, std::uint32_t primitive_count)
{
    // The start index takes the slot that start_vertex has in the plain draw. The caller's vertex
    // range goes unused; IndexBuffer::highest_index gives the device its own bound on the vertices
    // a draw reads.
    return core_->draw(type, primitive_count, start_index, true, base_vertex_index, nullptr, 0, nullptr, Format::Unknown, 0);
}

Result Device::draw_primitive_up(PrimitiveType type, std::uint32_t primitive_count, const void* vertices, std::uint32_t stride)
{
    if (vertices == nullptr || stride == 0) return results::invalid_call;
    const Result r = core_->draw(type, primitive_count, 0, false, 0, vertices, stride, nullptr, Format::Unknown, 0);
    // Unset whether or not the draw succeeded, but a call refused by the argument check above
    // leaves the stream bound.
    core_->state.stream = nullptr;
    return r;
}

Result Device::draw_indexed_primitive_up(PrimitiveType type, std::uint32_t min_vertex_index, std::uint32_t num_vertices,
                                         std::uint32_t primitive_count, const void* indices, Format index_format, const void* vertices,
                                         std::uint32_t stride)
{
    if (vertices == nullptr || indices == nullptr || stride == 0 || (index_format != Format::Index16 && index_format != Format::Index32)) {
        return results::invalid_call;
    }
    // Indices count from the start of the caller's memory and not from the lowest one used, so the
    // vertices that must be present number the minimum plus the count: a minimum of 4 with 8
    // vertices means 12.
    const Result r =
        core_->draw(type, primitive_count, 0, true, 0, vertices, stride, indices, index_format, min_vertex_index + num_vertices);
    core_->state.stream = nullptr;
    core_->state.indices = nullptr;
    return r;
}

// ---- read-back -----------------------------------------------------------------------------

Result Device::read_pixels(const Surface* surface, PixelImage& out)
{
    // The ownership test is skipped for null, which stands for this device's own back buffer.
    if (surface != nullptr && !core_->owns(*surface)) return results::invalid_call;
    return core_->read_pixels(surface != nullptr ? *surface : *core_->back_buffer, out);
}

std::size_t Device::release_programs_unused_since(std::uint64_t draw) { return core_->release_programs_unused_since(draw); }

DeviceStats Device::stats() const
{
    DeviceStats s = core_->stats;
    // Filled in on a copy from the cache's present size, so it falls when programs are released,
    // unlike a running total.
    s.cached_programs = core_->cache_.size();
    return s;
}

}  // namespace gfx
