// Index: lifecycle | resources | frame (clear, present, reset, read-back) | draw |
//        program selection and uniforms | GL state application | vertex input.
#include "gfx/device_core.h"

#include "gfx/format.h"
#include "gfx/shader.h"
#include "gfx/vertex_declaration.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gfx::detail {

namespace {

// Carries out a Direct3D 9 style device on OpenGL: lifetime, back buffer, clears, presents,
// read-back and draws. Application settings sit in state, while dirty bits and version counters
// tell which parts GL or a program has yet to hear about. A draw checks its arguments, then runs
// apply_framebuffer, select_program, apply_fixed_states, apply_textures and apply_vertex_input in
// that order. The gl_ record remembers what GL was last told, so repeated values cost no call;
// code that calls GL directly has to correct that record or invalidate it. A successful init comes
// before other GL work.
GLenum gl_primitive(PrimitiveType type)
{
    switch (type) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleList: return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// Lists spend 2 or 3 vertices on each primitive, while strips and fans share all but the first one
// or two: two triangles take 6 vertices as a list and 4 as a strip. The arithmetic is 32-bit and
// unchecked, so draw tests the primitive count against its cap before calling; 1431655766 listed
// triangles would wrap around to 2.
std::uint32_t vertex_count(PrimitiveType type, std::uint32_t primitives)
{
    switch (type) {
    case PrimitiveType::PointList: return primitives;
    case PrimitiveType::LineList: return primitives * 2;
    case PrimitiveType::LineStrip: return primitives + 1;
    case PrimitiveType::TriangleList: return primitives * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return primitives + 2;
    }
    // A type outside the enumeration counts as no vertices, which draw refuses.
    return 0;
}

// Translates a factor for either side of the blend equation. The two "both" values yield their
// source half here and gl_dest_blend supplies the matching destination half. A number outside the
// enumeration becomes GL_ONE, so GL still receives a valid factor.
GLenum gl_blend(std::uint32_t blend)
{
    switch (static_cast<Blend>(blend)) {
    case Blend::Zero: return GL_ZERO;
    case Blend::One: return GL_ONE;
    case Blend::SrcColor: return GL_SRC_COLOR;
    case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha:
    case Blend::BothSrcAlpha: return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha:
    case Blend::BothInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha: return GL_DST_ALPHA;
    case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor: return GL_DST_COLOR;
    case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case Blend::BlendFactor: return GL_CONSTANT_COLOR;
    case Blend::InvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    }
    return GL_ONE;
}

// The "both" blend modes set the destination factor from the source one.
GLenum gl_dest_blend(std::uint32_t src, std::uint32_t dest)
{
    // With a combined mode the destination factor the application set is ignored: BothSrcAlpha
    // pairs source alpha with one minus source alpha whatever dest holds. The test needs src as
    // the raw render state, because gl_blend has no trace of the combined mode left in its result.
    if (src == static_cast<std::uint32_t>(Blend::BothSrcAlpha)) return GL_ONE_MINUS_SRC_ALPHA;
    if (src == static_cast<std::uint32_t>(Blend::BothInvSrcAlpha)) return GL_SRC_ALPHA;
    return gl_blend(dest);
}

// Addition serves both as the answer for BlendOp::Add and as the fallback for numbers outside the
// enumeration.
GLenum gl_blend_op(std::uint32_t op)
{
    switch (static_cast<BlendOp>(op)) {
    case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min: return GL_MIN;
    case BlendOp::Max: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// Comparison numbers 1 to 8 land on GL's eight consecutive constants; 4, for instance, gives
// GL_NEVER + 3, which is GL_LEQUAL. The range test has to come first because cmp is unsigned, so 0
// minus 1 would wrap into a meaningless value.
GLenum gl_compare(std::uint32_t cmp)
{
    if (cmp < 1 || cmp > 8) return GL_ALWAYS;
    return GL_NEVER + (cmp - 1);  // same order in both APIs
}

// Indexed directly by the Direct3D number, 1 to 8. Slot 0 is a filler that spares a subtraction
// and keeps the stencil value, as numbers past the table do. GL_INCR and GL_DECR stop at the ends
// of the range, while the two _WRAP entries roll over.
GLenum gl_stencil_op(std::uint32_t op)
{
    static constexpr GLenum ops[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < 9 ? ops[op] : GL_KEEP;
}

GLint gl_address(std::uint32_t mode)
{
    switch (static_cast<TextureAddress>(mode)) {
    case TextureAddress::Mirror: return GL_MIRRORED_REPEAT;
    case TextureAddress::Clamp: return GL_CLAMP_TO_EDGE;
    case TextureAddress::Border: return GL_CLAMP_TO_BORDER;
    // GL has this mode from 4.4 on or through the extension. The fallback, plain mirrored repeat,
    // mirrors in the same way for coordinates from -1 to 1 and differs beyond that, where it goes
    // on repeating.
    case TextureAddress::MirrorOnce:
        return epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge") ? GL_MIRROR_CLAMP_TO_EDGE
                                                                                                         : GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

// Folds the separate minification and mip filters into GL's single setting: min Linear with mip
// Point gives GL_LINEAR_MIPMAP_NEAREST. A mip filter that is none of the listed ones reaches the
// default case, which samples without mipmaps. Anisotropic counts as linear in both positions.
GLint gl_min_filter(std::uint32_t min, std::uint32_t mip)
{
    const bool linear =
        min == static_cast<std::uint32_t>(TextureFilter::Linear) || min == static_cast<std::uint32_t>(TextureFilter::Anisotropic);
    switch (static_cast<TextureFilter>(mip)) {
    case TextureFilter::Point: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case TextureFilter::Linear:
    case TextureFilter::Anisotropic: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default: return linear ? GL_LINEAR : GL_NEAREST;
    }
}

// Unpacks a 0xAARRGGBB word into red, green, blue, alpha order, each from 0 to 1. 0x80FF0000
// becomes 1, 0, 0 and 128/255, about 0.502. Alpha is the top byte of the word but the last float.
void color_floats(Color c, float out[4])
{
    out[0] = static_cast<float>((c >> 16) & 0xFFu) / 255.0f;
    out[1] = static_cast<float>((c >> 8) & 0xFFu) / 255.0f;
    out[2] = static_cast<float>(c & 0xFFu) / 255.0f;
    out[3] = static_cast<float>((c >> 24) & 0xFFu) / 255.0f;
}

// With a buffer bound, GL takes byte offsets through its pointer parameters; this makes the cast
// in one place. The result is a number in disguise and must not be dereferenced.
const void* gl_offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// True when the fixed-function output's alpha is 1 whatever is drawn: stage 0 alone selects the
// alpha of a bound texture whose format has none (X8R8G8B8, R5G6B5, L8, ...). Blending by
// source alpha then gives the source exactly, so GL need not read the target (on software GL a
// full-screen picture drawn with blending on costs a good third more).
bool source_alpha_is_one(const DeviceState& state)
{
    // A program or pixel shader may compute an alpha of its own, and without a texture on stage 0
    // there is no format to judge by. False is the cautious answer throughout: blending then
    // simply stays on.
    if (state.program != nullptr || state.pixel_shader != nullptr || state.textures[0] == nullptr) return false;
    // Stage 0 has to be active and the last one, and its result has to leave the pipeline: written
    // to the temporary register, it would not be the output.
    if (state.tss(0, TextureStageState::ColorOp) == static_cast<std::uint32_t>(TextureOp::Disable) ||
        state.tss(1, TextureStageState::ColorOp) != static_cast<std::uint32_t>(TextureOp::Disable) ||
        (state.tss(0, TextureStageState::ResultArg) & ta::select_mask) == ta::temp) {
        return false;
    }
    // The alpha arguments are compared whole, not masked, so a texture argument carrying a
    // modifier bit such as complement does not match. A complemented alpha of 1 would be 0, the
    // opposite of what is being asked.
    const std::uint32_t op = state.tss(0, TextureStageState::AlphaOp);
    const bool reads_texture =
        (op == static_cast<std::uint32_t>(TextureOp::SelectArg1) && state.tss(0, TextureStageState::AlphaArg1) == ta::texture) ||
        (op == static_cast<std::uint32_t>(TextureOp::SelectArg2) && state.tss(0, TextureStageState::AlphaArg2) == ta::texture);
    if (!reads_texture) return false;
    const FormatInfo* info = format_info(state.textures[0]->format());
    // A format may lack alpha in three ways: it is marked as ignored, the swizzle fills it with
    // one, or GL stores the texels as RGB8. A format with no entry counts as having alpha.
    return info != nullptr && (info->alpha_ignored || info->swizzle[3] == GL_ONE || info->gl_internal == GL_RGB8);
}

// Both mirror modes leave coordinates from 0 to 1 where they are, which is why mirror_as_clamp may
// treat them alike.
bool is_mirror(std::uint32_t mode)
{
    return mode == static_cast<std::uint32_t>(TextureAddress::Mirror) || mode == static_cast<std::uint32_t>(TextureAddress::MirrorOnce);
}

// Stages (bit i) whose mirrored addressing may be sampled as clamped to the edge: their
// coordinates reach the fragments untouched (a set passed through, no transform, no bump from
// the stage before), and every vertex drawn has them inside 0..1, so every sample, filtered or
// not, reads the same texels either way. Software GL samples clamped coordinates on a much
// faster path. Only small draws (a picture's quad) are looked at.
std::uint32_t mirror_as_clamp(const DeviceState& state, const std::byte* vertices, std::uint32_t stride, std::uint32_t count)
{
    // Every vertex is read on the processor for each draw, so the limit bounds that cost; a quad
    // has 4 to 6 vertices.
    constexpr std::uint32_t most_vertices = 64;
    // The byte offsets worked out below hold for a plain FVF layout, and the argument needs
    // texture coordinates that no shader changes. Indexed draws arrive here with null vertices, so
    // they keep their mirror modes.
    if (state.program != nullptr || state.vertex_shader != nullptr || state.pixel_shader != nullptr || state.declaration != nullptr ||
        vertices == nullptr || count == 0 || count > most_vertices) {
        return 0;
    }
    const std::uint32_t code = state.fvf;
    // Walks the FVF fields in the same order and with the same sizes as apply_vertex_input; change
    // one and the other has to follow, or this reads the wrong bytes. Pre-transformed positions
    // take four floats, others three. With xyzrhw, diffuse and one two-float set, the set starts
    // at 16 + 4 = 20 and the vertex ends at 28.
    std::uint32_t at = (code & fvf::position_mask) == fvf::xyzrhw ? 16 : 12;
    if ((code & fvf::normal) != 0) at += 12;
    if ((code & fvf::psize) != 0) at += 4;
    if ((code & fvf::diffuse) != 0) at += 4;
    if ((code & fvf::specular) != 0) at += 4;
    const std::uint32_t sets = std::min<std::uint32_t>((code & fvf::tex_count_mask) >> fvf::tex_count_shift, 8);
    std::array<std::uint32_t, 8> set_offset{};
    std::array<std::uint32_t, 8> set_floats{};
    for (std::uint32_t k = 0; k < sets; ++k) {
        // Two bits per set, from bit 16 up, give the number of floats in an order of their own: 0
        // means 2, 1 means 3, 2 means 4 and 3 means 1.
        static constexpr std::uint32_t floats[4] = {2, 3, 4, 1};
        set_offset[k] = at;
        set_floats[k] = floats[(code >> (16 + 2 * k)) & 3u];
        at += set_floats[k] * 4;
    }
    std::uint32_t mask = 0;
    for (int i = 0; i < max_texture_stages; ++i) {
        const std::uint32_t color_op = state.tss(i, TextureStageState::ColorOp);
        // The first disabled stage ends the fixed-function pipeline, so nothing after it samples.
        if (color_op == static_cast<std::uint32_t>(TextureOp::Disable)) break;
        if (state.textures[static_cast<std::size_t>(i)] == nullptr) continue;
        if (!is_mirror(state.ss(i, SamplerState::AddressU)) && !is_mirror(state.ss(i, SamplerState::AddressV))) continue;
        const std::uint32_t index = state.tss(i, TextureStageState::TexCoordIndex);
        const std::uint32_t k = index & 7u;
        // Bits 16 and up of the index select generated coordinates, which the vertices do not
        // hold. A set the layout lacks, or one with a single float, is passed over too, since the
        // loop below reads two floats from each vertex.
        if ((index >> 16) != 0 || state.tss(i, TextureStageState::TextureTransformFlags) != 0 || k >= sets || set_floats[k] < 2) {
            continue;
        }
        if (i > 0) {
            const std::uint32_t before = state.tss(i - 1, TextureStageState::ColorOp);
            if (before == static_cast<std::uint32_t>(TextureOp::BumpEnvMap) ||
                before == static_cast<std::uint32_t>(TextureOp::BumpEnvMapLuminance)) {
                continue;
            }
        }
        // Holds until a vertex proves otherwise. The limits include 0 and 1 themselves, and a NaN
        // fails the comparisons, so such a draw keeps its mirror mode.
        bool inside = true;
        for (std::uint32_t v = 0; v < count && inside; ++v) {
            float uv[2];
            // Copied out instead of read through a float pointer, because stride and offset
            // promise no alignment.
            std::memcpy(uv, vertices + static_cast<std::size_t>(v) * stride + set_offset[k], sizeof uv);
            inside = uv[0] >= 0.0f && uv[0] <= 1.0f && uv[1] >= 0.0f && uv[1] <= 1.0f;
        }
        if (inside) mask |= 1u << i;
    }
    return mask;
}

// Blending by source alpha over the target (the only kind that is left out when the source
// alpha is 1).
bool blends_by_source_alpha(const DeviceState& state)
{
    // With a source alpha of 1 these states give source times 1 plus target times 0, in colour and
    // in alpha alike. Another factor, another operation or separate alpha factors would break that
    // equality, so the whole combination is checked. Whether blending is enabled at all is tested
    // by draw.
    return state.rs(RenderState::SrcBlend) == static_cast<std::uint32_t>(Blend::SrcAlpha) &&
           state.rs(RenderState::DestBlend) == static_cast<std::uint32_t>(Blend::InvSrcAlpha) &&
           state.rs(RenderState::BlendOp) == static_cast<std::uint32_t>(BlendOp::Add) &&
           state.rs(RenderState::SeparateAlphaBlendEnable) == 0;
}

// Smallest size stream_upload gives a streaming buffer, 1 MiB, so that many small uploads fit
// before the storage has to be replaced.
constexpr std::size_t initial_stream_bytes = 1u << 20;

// The one pixel a rehearsal's draws and clears touch (GL window rectangle: x, y, w, h).
constexpr std::array<std::int32_t, 4> rehearsal_box{0, 0, 1, 1};

}  // namespace

// ---- lifecycle -----------------------------------------------------------------------------

DeviceCore::~DeviceCore()
{
    // Without a valid context there is no GL to call, so nothing below may run.
    if (!context_.valid()) return;
    context_.make_current();
    // Resources that outlive the device lose their GL objects now, while the context exists.
    back_buffer.reset();
    auto_depth.reset();
    // Whatever is still listed here is held by someone else. Each one gives up its GL object and
    // then loses its pointer to the device, so that it cannot reach a destroyed DeviceCore later
    // on.
    for (Resource* resource : resources_) {
        resource->release_gl();
        resource->core_ = nullptr;
    }
    resources_.clear();
    release_gl();
}

// Frees programs by age and returns how many went, counting the fixed-function cache, the shader
// links and the variants held by resources. The draw argument is on the scale of stats.draws,
// which select_program stamps into last_draw whenever it picks a program.
std::size_t DeviceCore::release_programs_unused_since(std::uint64_t draw) noexcept
{
    make_current();
    // The program bound may be one of them: unbound, it goes at once instead of staying as the
    // current program under a name GL has let go of, and the next draw selects again.
    gl(glUseProgram, 0u);
    gl_.program = 0;
    // These point into the caches about to be thinned out. Clearing them together with raising
    // dirty::program makes the next draw look its program up again instead of following a pointer
    // to a freed entry.
    current_program_ = nullptr;
    current_variant_ = nullptr;
    current_link_ = nullptr;
    dirty |= dirty::program;
    std::size_t released = cache_.release_unused_since(draw) + links_.release_unused_since(draw);
    for (Resource* resource : resources_) released += resource->release_programs_unused_since(draw);
    return released;
}

// Expects the context to be current, as the destructor has made it. It does not clear the names it
// deletes, so the object is not usable for GL work afterwards.
void DeviceCore::release_gl() noexcept
{
    spare_texture.release();
    cache_.release();
    links_.release();
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (draw_fbo_ != 0) glDeleteFramebuffers(1, &draw_fbo_);
    if (read_fbo_ != 0) glDeleteFramebuffers(1, &read_fbo_);
    glDeleteSamplers(max_samplers, samplers_.data());
    if (stream_vbo_ != 0) glDeleteBuffers(1, &stream_vbo_);
    if (stream_ibo_ != 0) glDeleteBuffers(1, &stream_ibo_);
}

platform::Result DeviceCore::init(platform::Window& window, std::unique_ptr<platform::Window> owned, const PresentParameters& present)
{
    // An owned window marks a headless device: make_back_buffer and present test this pointer to
    // decide whether a visible window's framebuffer is involved. It has to be set before either of
    // them runs.
    owned_window_ = std::move(owned);
    window_ = &window;
    std::string error;
    // The first step, because every GL call and query below needs a current context. On failure
    // init returns with no GL objects created by it.
    const platform::Result created = context_.create(window.sdl(), &error);
    if (platform::failed(created)) {
        std::fprintf(stderr, "vistaloom: no OpenGL device: %s\n", error.c_str());
        return created;
    }
    adapter.description = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    adapter.vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    adapter.driver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Judged from the renderer string read just above, so that line has to come first. The kind
    // also decides whether caps promises hardware transform and lighting.
    adapter.kind = is_software_renderer(adapter.description) ? DeviceKind::Software : DeviceKind::Hardware;
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    adapter.max_texture_size = static_cast<std::uint32_t>(max_size);
    adapter.clip_control = true;
    caps.kind = adapter.kind;
    caps.max_texture_width = caps.max_texture_height = adapter.max_texture_size;
    caps.hardware_transform_and_lighting = adapter.kind == DeviceKind::Hardware;

    // How each kind of target fills by the top-left rule (gfx/fill_rule.h): our own targets,
    // probed on a small texture, and a window's framebuffer.
    {
        GLuint texture = 0;
        GLuint framebuffer = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // A 4 x 4 texture with no initial data is all the probe needs; both temporary objects are
        // deleted once the rule is known.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        target_fill_rule_ = probe_fill_rule(framebuffer, false);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        // A headless device does not draw into its window, so its rule is not asked for. A window
        // smaller than 4 x 4 is left out too, and window_fill_rule_ keeps the value it had.
        if (owned_window_ == nullptr && window.width() >= 4 && window.height() >= 4) {
            window_fill_rule_ = probe_fill_rule(0, true);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Direct3D conventions: depth 0..1; the origin is set per target when it is bound (upper
    // left on our own targets, so a render-target texture samples the right way up, lower left
    // on the window, whose row 0 is its bottom; or the other way with y negated, as the fill
    // rule asks). Either way GL decides facing as seen on screen.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex
    // Rows of uploaded texels follow each other with no padding. With GL's default of 4, a row of
    // three 16-bit texels, 6 bytes, would be read as if it took 8 and later rows would come out
    // shifted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Attribute arrays and the element buffer binding belong to the vertex array object. This one
    // is bound here and stays bound, which is what lets the gl_ record describe those bindings.
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenFramebuffers(1, &draw_fbo_);
    glGenFramebuffers(1, &read_fbo_);
    glGenSamplers(max_samplers, samplers_.data());
    // Sampler object i stays on texture unit i. From here on apply_textures changes the samplers'
    // parameters and has no need to bind them again.
    for (int i = 0; i < max_samplers; ++i) glBindSampler(static_cast<GLuint>(i), samplers_[static_cast<std::size_t>(i)]);
    glGenBuffers(1, &stream_vbo_);
    glGenBuffers(1, &stream_ibo_);
    // Values of attributes the vertex format lacks: black specular; the diffuse colour is set
    // at the draw (apply_vertex_input), as it depends on who reads it.
    glVertexAttrib4f(4, 0.0f, 0.0f, 0.0f, 0.0f);
    // Locations 5 to 12 are the eight texture coordinate sets, which apply_vertex_input places at
    // 5 plus the set number. A set the layout lacks reads 0, 0, 0, 1.
    for (GLuint i = 5; i < 13; ++i) glVertexAttrib4f(i, 0.0f, 0.0f, 0.0f, 1.0f);
    for (GLuint i = 13; i < 16; ++i) glVertexAttrib4f(i, 0.0f, 0.0f, 0.0f, 1.0f);

    // Also fills in params, which the state reset just below reads, so the order matters. The
    // state then points at the new surfaces through plain pointers; back_buffer and auto_depth
    // hold the ownership.
    const platform::Result made = make_back_buffer(present);
    if (platform::failed(made)) return made;
    state.reset(params.enable_auto_depth_stencil);
    state.render_target = back_buffer.get();
    state.depth_stencil = auto_depth.get();
    // The viewport starts as the full back buffer with depth range 0 to 1. Sizes come from the
    // surface and not from the request, where 0 may stand for the window's size.
    state.viewport = {0, 0, back_buffer->width(), back_buffer->height(), 0.0f, 1.0f};
    return platform::results::ok;
}

platform::Result DeviceCore::make_back_buffer(const PresentParameters& present, const std::shared_ptr<Surface>& old_back,
                                              const std::shared_ptr<Surface>& old_depth)
{
    // Works on a copy and writes params only at the end. Every refusal comes before storage is
    // taken from the old buffers or a member surface is replaced, which is what allows reset to
    // put the old pair back after a failure.
    PresentParameters p = present;
    // A size of 0 means the window's own size, at least 1 because a minimised window may report 0
    // and GL storage needs a real extent. Width and height are filled in separately.
    if (p.back_buffer_width == 0) p.back_buffer_width = static_cast<std::uint32_t>(std::max(1, window_->width()));
    if (p.back_buffer_height == 0) p.back_buffer_height = static_cast<std::uint32_t>(std::max(1, window_->height()));
    if (p.back_buffer_format == Format::Unknown) p.back_buffer_format = Format::X8R8G8B8;
    if (p.back_buffer_format != Format::X8R8G8B8 && p.back_buffer_format != Format::A8R8G8B8) {
        return platform::results::invalid_call;
    }
    // Null also stands for "no automatic depth buffer" in the rest of the method, so the next
    // check has to reject unknown and colour formats while the request flag can still tell the two
    // cases apart.
    const FormatInfo* depth_info = p.enable_auto_depth_stencil ? format_info(p.auto_depth_stencil_format) : nullptr;
    if (p.enable_auto_depth_stencil && (depth_info == nullptr || !depth_info->depth)) return platform::results::invalid_call;
    if (p.back_buffer_width > adapter.max_texture_size || p.back_buffer_height > adapter.max_texture_size) {
        return platform::results::invalid_call;
    }

    // The window's own framebuffer serves as back buffer when it is the back buffer's size and
    // kind; a headless device, or a window that does not fit, gets an off-screen one.
    const bool on_window = owned_window_ == nullptr && window_->width() == static_cast<int>(p.back_buffer_width) &&
                           window_->height() == static_cast<int>(p.back_buffer_height) &&
                           (p.back_buffer_format == Format::X8R8G8B8 || window_has(Format::A8R8G8B8)) &&
                           (depth_info == nullptr || window_has(p.auto_depth_stencil_format));
    SurfaceDesc desc{p.back_buffer_format, ResourceType::Surface, usage::render_target,
                     Pool::Default,        p.back_buffer_width,   p.back_buffer_height};
    // An off-screen reset to a size the old buffers' storage holds keeps that storage and draws
    // into its upper-left part: row 0 is the top on our own targets, so the viewport, the
    // scissor and the copy at present need nothing else. Made anew, every screen-sized buffer
    // costs a software renderer a fresh page for each 4 KiB it fills (about 10 ms a buffer at
    // 1920 x 1080 on a virtual machine), and adaptive resolution resets at every scale change.
    // Only buffers nobody else holds (the reset has taken the device's hold) lend their storage.
    const auto lends = [](const std::shared_ptr<Surface>& old, Format format) {
        return old != nullptr && old.use_count() == 1 && old->gl_name_ != 0 && old->format() == format;
    };
    // The comparison is with the storage allocated, not the size last used. Storage of 1920 x 1080
    // serves a reset to 1280 x 720 and, unchanged, a later one back to 1920 x 1080. Colour and
    // depth have to qualify together, since one flag decides for both.
    const bool keep = !on_window && p.back_buffer_width <= back_storage_width_ && p.back_buffer_height <= back_storage_height_ &&
                      lends(old_back, p.back_buffer_format) && (depth_info == nullptr || lends(old_depth, p.auto_depth_stencil_format));
    // Moves the GL name out and leaves 0 behind, so that two surfaces do not both lay claim to the
    // same storage when the old one goes away.
    const auto take = [](const std::shared_ptr<Surface>& old) {
        const unsigned name = old->gl_name_;
        old->gl_name_ = 0;
        return name;
    };
    GLuint color = 0;
    if (keep) {
        color = take(old_back);
    } else if (!on_window) {
        const FormatInfo& info = *format_info(p.back_buffer_format);
        glGenTextures(1, &color);
        bind_texture_for_setup(color);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.gl_internal), static_cast<GLsizei>(p.back_buffer_width),
                     static_cast<GLsizei>(p.back_buffer_height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // The texture has one level. GL's default expects a full mip chain, and sampling with a
        // mip filter would find the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // Recorded only when storage is made. The keep path leaves both numbers alone, so they go
        // on describing the larger allocation even while a smaller picture is drawn into it.
        back_storage_width_ = p.back_buffer_width;
        back_storage_height_ = p.back_buffer_height;
    } else {
        // Nothing off-screen exists to lend. A stored size of 0 x 0 makes the keep test fail at
        // the next reset, as every requested size is at least 1 x 1.
        back_storage_width_ = back_storage_height_ = 0;
    }
    // The colour name is still 0 when the window's framebuffer serves as back buffer. The
    // description carries the requested size, which may be smaller than the storage behind it.
    back_buffer = std::make_shared<Surface>(*this, desc, color, false, true);
    auto_depth.reset();
    if (depth_info != nullptr) {
        SurfaceDesc ddesc{p.auto_depth_stencil_format, ResourceType::Surface, usage::depth_stencil, Pool::Default,
                          p.back_buffer_width,         p.back_buffer_height};
        GLuint rb = 0;
        if (keep) {
            rb = take(old_depth);
        } else if (!on_window) {
            glGenRenderbuffers(1, &rb);
            glBindRenderbuffer(GL_RENDERBUFFER, rb);
            glRenderbufferStorage(GL_RENDERBUFFER, depth_info->gl_internal, static_cast<GLsizei>(p.back_buffer_width),
                                  static_cast<GLsizei>(p.back_buffer_height));
        }
        auto_depth = std::make_shared<Surface>(*this, ddesc, rb, true, true);
    }
    // Stores the values as completed above, with zero sizes and the unknown format already
    // replaced.
    params = p;
    // Every interval other than immediate is served as a swap interval of 1. Headless runs do not
    // wait, whatever was asked for.
    const bool immediate = p.presentation_interval == present_interval::immediate;
    context_.set_swap_interval(immediate || platform::SdlVideo::headless() ? 0 : 1);
    dirty |= dirty::framebuffer;
    return platform::results::ok;
}

bool DeviceCore::window_has(Format format)
{
    // Asked of the window's framebuffer, which the context has bound at this point.
    const auto bits = [](GLenum attachment, GLenum size) {
        GLint type = GL_NONE;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        // An attachment that is absent has no size to query; asking for one would raise a GL
        // error, so it is reported as 0 bits.
        if (type == GL_NONE) return 0;
        GLint n = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, size, &n);
        return static_cast<int>(n);
    };
    // Bound directly, whatever the record says, and the record corrected in the next line. Left
    // stale, it would make bind_draw_framebuffer skip a bind that is needed.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl_.draw_framebuffer = 0;
    if (format == Format::A8R8G8B8) return bits(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE) >= 8;
    const FormatInfo* info = format_info(format);
    if (info == nullptr || !info->depth) return false;
    // Sixteen bits of depth are enough here whichever depth format is asked for, so a 24-bit
    // request also accepts a 16-bit window buffer. A format with stencil needs 8 stencil bits on
    // top.
    return bits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) >= 16 &&
           (!info->stencil || bits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) >= 8);
}

void DeviceCore::leave_window()
{
    // GL cannot join the window's buffers with ours in one framebuffer. Copy what the window
    // holds into a colour texture and a depth-stencil renderbuffer of the same size (turning
    // rows top first) and draw there from now on; present copies the frame onto the window.
    const auto w = static_cast<GLint>(back_buffer->width());
    const auto h = static_cast<GLint>(back_buffer->height());
    // Decided once, before anything is moved: it tells whether there are depth contents to rescue,
    // and it is read again after the colour copy.
    const bool depth_on_window = auto_depth != nullptr && auto_depth->is_window();
    GLuint color = 0;
    glGenTextures(1, &color);
    bind_texture_for_setup(color);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format_info(back_buffer->format())->gl_internal), w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    GLuint depth = 0;
    if (depth_on_window) {
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // The window's own depth-stencil kind, so the copy below is a plain one.
        glRenderbufferStorage(GL_RENDERBUFFER, format_info(Format::D24S8)->gl_internal, w, h);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw_fbo_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    // When the window's depth is not being moved, depth is 0 here and the call detaches whatever
    // an earlier target left on this framebuffer, which might differ in size from the new colour
    // texture.
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // A scissor left on would crop the copy. This call and the mask calls after it go past the gl_
    // record, which is why the method ends by invalidating the whole of it.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    // The destination's y runs from h down to 0, which turns the picture over: the window's bottom
    // row 0 ends up in the texture's last row, h - 1. Nearest filtering suffices because the sizes
    // are equal.
    glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (depth_on_window) {
        // Depth blits cannot flip on every driver: copy one row at a time.
        for (GLint y = 0; y < h; ++y) {
            // Source row y goes to destination row h - 1 - y without a flip inside the row. For h
            // = 480, row 0 lands in the span from 479 to 480.
            glBlitFramebuffer(0, y, w, y + 1, 0, h - 1 - y, w, h - y, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
        }
        // The surfaces keep their identity and only gain storage, so pointers to them,
        // state.render_target among others, stay good. The second argument marks the depth name as
        // a renderbuffer and the colour name as a texture.
        auto_depth->take_storage(depth, true);
    }
    back_buffer->take_storage(color, false);
    // Remembered so that a later off-screen reset can reuse this storage when the new size fits.
    back_storage_width_ = static_cast<std::uint32_t>(w);
    back_storage_height_ = static_cast<std::uint32_t>(h);
    invalidate_gl_state();
}

// The usual form of a cached call: GlState::update stores the value and says whether it changed,
// and GL is called only then. Use this for draw framebuffers, or gl_.draw_framebuffer falls out of
// step with GL.
void DeviceCore::bind_draw_framebuffer(unsigned name)
{
    if (GlState::update(gl_.draw_framebuffer, name)) gl(glBindFramebuffer, GLenum{GL_DRAW_FRAMEBUFFER}, name);
}

std::array<std::int32_t, 4> DeviceCore::gl_rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) const
{
    // The window's row 0 is its bottom row; our own targets keep row 0 at the top.
    if (target_is_window_) return {x, static_cast<std::int32_t>(target_height_) - y - h, w, h};
    return {x, y, w, h};
}

void DeviceCore::enable(GlState::Capability cap, bool on)
{
    // The capability value is the index, so this order has to match the GlState::Capability
    // enumeration.
    static constexpr GLenum names[GlState::capability_count] = {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_STENCIL_TEST, GL_SCISSOR_TEST};
    if (!GlState::update(gl_.enabled[cap], on ? 1u : 0u)) return;
    if (on)
        gl(glEnable, names[cap]);
    else
        gl(glDisable, names[cap]);
}

// ---- resources -----------------------------------------------------------------------------

void DeviceCore::remove(Resource* resource) noexcept
{
    // The order of resources_ carries no meaning, so the entry is overwritten by the last one and
    // the list shortened, with no shifting. A resource not in the list is tolerated, and the
    // bindings are still searched.
    auto found = std::find(resources_.begin(), resources_.end(), resource);
    if (found != resources_.end()) {
        *found = resources_.back();
        resources_.pop_back();
    }
    // Drop every binding of the resource, so nothing dangles.
    for (std::size_t i = 0; i < state.textures.size(); ++i) {
        if (static_cast<Resource*>(state.textures[i]) == resource) {
            state.textures[i] = nullptr;
            textures_bound &= ~(1u << i);
            dirty |= dirty::program;
        }
    }
    if (static_cast<Resource*>(state.render_target) == resource) {
        // Rendering falls back to the back buffer when its target disappears, whereas a vanished
        // depth surface leaves drawing without depth.
        state.render_target = back_buffer.get();
        dirty |= dirty::framebuffer;
    }
    if (static_cast<Resource*>(state.depth_stencil) == resource) {
        state.depth_stencil = nullptr;
        dirty |= dirty::framebuffer;
    }
    if (static_cast<Resource*>(state.stream) == resource) state.stream = nullptr;
    if (static_cast<Resource*>(state.indices) == resource) state.indices = nullptr;
    if (static_cast<Resource*>(state.program) == resource) {
        state.program = nullptr;
        // The current variant belongs to the program being removed, so the pointer has to go with
        // it.
        current_variant_ = nullptr;
        dirty |= dirty::program;
    }
    if (static_cast<Resource*>(state.vertex_shader) == resource) {
        state.vertex_shader = nullptr;
        dirty |= dirty::program;
    }
    if (static_cast<Resource*>(state.pixel_shader) == resource) {
        state.pixel_shader = nullptr;
        dirty |= dirty::program;
    }
    if (static_cast<Resource*>(state.declaration) == resource) {
        state.declaration = nullptr;
        dirty |= dirty::program | dirty::vertex_input;
    }
    if (context_.valid()) {
        // The GL names may be reused by the next object: forget what GL was told about them.
        forget_texture_bindings();
        // Suppose texture 7 is deleted and the next texture is also named 7: the record would
        // match, and the new one would not be attached. Marking the entries unknown makes the next
        // use tell GL again.
        gl_.color_attachment = gl_.depth_attachment = GlState::unknown;
        gl_.vertex_buffer = gl_.element_buffer = gl_.program = GlState::unknown;
    }
}

// Counts what stands in the way of a reset: default-pool resources other than those the device
// made for itself, such as its back buffer. reset refuses while the count is not 0.
std::size_t DeviceCore::live_default_pool_resources() const
{
    std::size_t count = 0;
    for (const Resource* r : resources_) {
        if (r->pool() == Pool::Default && !r->device_owned_) ++count;
    }
    return count;
}

// For creating and filling textures, outside of drawing. It takes over unit 0 and records the name
// there, so the next apply_textures sees the difference and puts the drawing texture back. The
// bind itself is unconditional.
void DeviceCore::bind_texture_for_setup(unsigned name)
{
    if (GlState::update(gl_.active_unit, 0u)) glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    gl_.textures[0] = name;
}

// Writes a rectangle of one mip level, whose right and bottom edges are exclusive. row_length
// counts texels from one source row to the next, not bytes; 0 means rows exactly as wide as the
// rectangle.
void DeviceCore::upload_texture(unsigned name, std::uint32_t level, const Rect& rect, unsigned format, unsigned type, const void* pixels,
                                std::uint32_t row_length)
{
    context_.make_current();
    bind_texture_for_setup(name);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(row_length));
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, format,
                    type, pixels);
    // Put back to 0 because other uploads assume tightly packed rows and do not set the length
    // themselves.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// The caller provides a current context; unlike upload_texture, this does not make it current. The
// texture is left bound on unit 0, recorded there by bind_texture_for_setup.
void DeviceCore::generate_mipmaps(unsigned name)
{
    bind_texture_for_setup(name);
    glGenerateMipmap(GL_TEXTURE_2D);
}

// ---- frame ---------------------------------------------------------------------------------

platform::Result DeviceCore::clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil, const Rect* rects,
                                   std::uint32_t rect_count)
{
    if (status != platform::results::ok) return platform::results::ok;  // silently dropped while lost
    context_.make_current();
    // Comes before anything else because it settles which framebuffer is cleared and which way up
    // gl_rect has to count rows.
    apply_framebuffer();
    GLbitfield mask = 0;
    if ((flags & clear::target) != 0) {
        if (GlState::update(gl_.clear_color, color)) {
            float c[4];
            color_floats(color, c);
            gl(glClearColor, c[0], c[1], c[2], c[3]);
        }
        // glClear obeys the write masks, so a mask the application has narrowed would leave
        // channels uncleared. It is opened here, and so are the depth and stencil masks below; the
        // dirty bits raised at the end bring the application's values back.
        if (GlState::update(gl_.color_mask, 0xFu))
            gl(glColorMask, GLboolean{GL_TRUE}, GLboolean{GL_TRUE}, GLboolean{GL_TRUE}, GLboolean{GL_TRUE});
        mask |= GL_COLOR_BUFFER_BIT;
    }
    // Depth and stencil flags have no effect without a depth surface. If nothing remains to be
    // cleared, the call still succeeds.
    if (state.depth_stencil != nullptr) {
        if ((flags & clear::zbuffer) != 0) {
            const float depth = std::clamp(z, 0.0f, 1.0f);
            if (GlState::update(gl_.clear_depth, float_bits(depth))) gl(glClearDepth, static_cast<double>(depth));
            if (GlState::update(gl_.depth_mask, 1u)) gl(glDepthMask, GLboolean{GL_TRUE});
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if ((flags & clear::stencil) != 0) {
            if (GlState::update(gl_.clear_stencil, stencil)) gl(glClearStencil, static_cast<GLint>(stencil));
            if (GlState::update(gl_.stencil_write_mask, 0xFFFFFFFFu)) gl(glStencilMask, GLuint{0xFFFFFFFFu});
            mask |= GL_STENCIL_BUFFER_BIT;
        }
    }
    if (mask != 0) {
        // Clears cover the viewport, or the given rectangles inside it.
        enable(GlState::scissoring, true);
        const Viewport& vp = state.viewport;
        const Rect whole{static_cast<std::int32_t>(vp.x), static_cast<std::int32_t>(vp.y), static_cast<std::int32_t>(vp.x + vp.width),
                         static_cast<std::int32_t>(vp.y + vp.height)};
        // Null rectangles mean one pass over the whole viewport. A non-null pointer with a count
        // of 0 clears nothing.
        const std::uint32_t n = rects != nullptr ? rect_count : 1;
        for (std::uint32_t i = 0; i < n; ++i) {
            const Rect r = rects != nullptr ? rects[i] : whole;
            // Each rectangle is cut to the viewport. With a viewport from 0 to 640, a rectangle
            // from -10 to 50 clears 0 to 50, and one lying outside turns empty and is skipped.
            // glClear itself ignores the viewport, so the scissor has to do the cutting.
            const std::int32_t left = std::max(r.left, whole.left);
            const std::int32_t top = std::max(r.top, whole.top);
            const std::int32_t right = std::min(r.right, whole.right);
            const std::int32_t bottom = std::min(r.bottom, whole.bottom);
            if (right <= left || bottom <= top) continue;
            const auto box = rehearsal ? rehearsal_box : gl_rect(left, top, right - left, bottom - top);
            if (GlState::update(gl_.scissor, box)) gl(glScissor, box[0], box[1], box[2], box[3]);
            gl(glClear, mask);
        }
        // The clear has changed the scissor, colour mask, depth mask and stencil mask behind the
        // application's settings. These bits make apply_fixed_states compare them with state again
        // before the next draw; scissoring is covered by the first.
        dirty |= dirty::scissor | dirty::raster | dirty::depth | dirty::stencil;
    }
    return platform::results::ok;
}

platform::Result DeviceCore::present()
{
    // A lost device reports itself here, while clear and draw drop their work and return success.
    if (status != platform::results::ok) return platform::results::device_lost;
    // A headless device's frame stays in its back buffer, where read_pixels finds it.
    if (owned_window_ != nullptr) return platform::results::ok;
    context_.make_current();
    if (!back_buffer->is_window()) {
        // The frame was drawn off the window: copy it on, scaled when the sizes differ.
        const int width = window_->width();
        const int height = window_->height();
        // The read framebuffer binding has no entry in gl_, so it is bound afresh each time it is
        // needed.
        gl(glBindFramebuffer, GLenum{GL_READ_FRAMEBUFFER}, read_fbo_);
        gl(glFramebufferTexture2D, GLenum{GL_READ_FRAMEBUFFER}, GLenum{GL_COLOR_ATTACHMENT0}, GLenum{GL_TEXTURE_2D}, back_buffer->gl_name(),
           GLint{0});
        bind_draw_framebuffer(0);
        // The scissor test applies to blits too; left on, it would copy just a part of the frame.
        enable(GlState::scissoring, false);
        if (GlState::update(gl_.color_mask, 0xFu))
            gl(glColorMask, GLboolean{GL_TRUE}, GLboolean{GL_TRUE}, GLboolean{GL_TRUE}, GLboolean{GL_TRUE});
        // These are the sizes in use, not those of the storage, so a back buffer kept in larger
        // storage copies only its upper-left part.
        const auto bw = static_cast<GLint>(back_buffer->width());
        const auto bh = static_cast<GLint>(back_buffer->height());
        // Row 0 of the back buffer is its top; the window's row 0 is its bottom.
        gl(glBlitFramebuffer, GLint{0}, GLint{0}, bw, bh, GLint{0}, GLint{height}, GLint{width}, GLint{0}, GLbitfield{GL_COLOR_BUFFER_BIT},
           static_cast<GLenum>(bw == width && bh == height ? GL_NEAREST : GL_LINEAR));
        // The window is now the bound draw framebuffer and the scissor and colour mask have been
        // changed, so the next clear or draw sets all three up again.
        dirty |= dirty::framebuffer | dirty::scissor | dirty::raster;
    }
    context_.swap();
    return platform::results::ok;
}

platform::Result DeviceCore::reset(const PresentParameters& present)
{
    // A lost device has to become resettable elsewhere first; only a status other than device_lost
    // gets past this line.
    if (status == platform::results::device_lost) return platform::results::device_lost;
    if (live_default_pool_resources() != 0) {
        status = platform::results::device_not_reset;
        return platform::results::invalid_call;
    }
    context_.make_current();
    // Moving the members out leaves these two locals as the device's sole hold on the old buffers.
    // make_back_buffer reuses storage when it sees a use count of 1, so a copy in place of a move
    // would defeat that.
    const std::shared_ptr<Surface> old_back = std::move(back_buffer);
    const std::shared_ptr<Surface> old_depth = std::move(auto_depth);
    const platform::Result made = make_back_buffer(present, old_back, old_depth);
    if (platform::failed(made)) {
        // The old buffers come back untouched, so the pointers in state remain good, but the
        // device stays unusable until a later reset succeeds.
        back_buffer = old_back;
        auto_depth = old_depth;
        status = platform::results::device_not_reset;
        return made;
    }
    state.reset(params.enable_auto_depth_stencil);
    // The state reset has dropped the textures; this mask mirrors them and has to be emptied as
    // well.
    textures_bound = 0;
    state.render_target = back_buffer.get();
    state.depth_stencil = auto_depth.get();
    state.viewport = {0, 0, back_buffer->width(), back_buffer->height(), 0.0f, 1.0f};
    invalidate_gl_state();
    // State was replaced without going through its usual setters. Raising every counter makes each
    // program's seen values differ, so all uniforms are sent again at its next use.
    versions.transforms++;
    versions.texture_matrices++;
    versions.lighting++;
    versions.stage_constants++;
    versions.viewport++;
    current_variant_ = nullptr;
    current_program_ = nullptr;
    current_link_ = nullptr;
    // Written last, once the surfaces, the state and the record agree again; a draw or clear tests
    // this value before touching GL.
    status = platform::results::ok;
    in_scene = false;
    return platform::results::ok;
}

platform::Result DeviceCore::read_pixels(const Surface& surface, PixelImage& out)
{
    // Depth surfaces are refused, as the read below is a colour read. The image in out is not
    // touched until the framebuffer has been found complete, so earlier failures leave it as it
    // was.
    if (surface.is_depth()) return platform::results::invalid_call;
    context_.make_current();
    if (surface.is_window()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);  // reads the buffer drawn into, back or single
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read_fbo_);
        if (surface.gl_renderbuffer()) {
            // Colour storage may be a renderbuffer or one level of a texture, and GL attaches the
            // two through different calls.
            glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.gl_name());
        } else {
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.gl_name(),
                                   static_cast<GLint>(surface.level()));
        }
    }
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return platform::results::invalid_call;
    out.width = surface.width();
    out.height = surface.height();
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    // BGRA bytes read into 32-bit words give 0xAARRGGBB on a little-endian machine, the layout of
    // Color. Four bytes per pixel also satisfy the pack alignment of 4, so rows have no gaps.
    glReadPixels(0, 0, static_cast<GLsizei>(out.width), static_cast<GLsizei>(out.height), GL_BGRA, GL_UNSIGNED_BYTE, out.pixels.data());
    if (surface.is_window()) {
        // The window's rows run bottom to top.
        for (std::uint32_t y = 0; y < out.height / 2; ++y) {
            std::swap_ranges(out.pixels.begin() + static_cast<std::ptrdiff_t>(y * out.width),
                             out.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * out.width),
                             out.pixels.begin() + static_cast<std::ptrdiff_t>((out.height - 1 - y) * out.width));
        }
    }
    const FormatInfo* info = format_info(surface.format());
    if (info != nullptr && info->alpha_ignored) {
        // Such a format promises no alpha, and the stored bits may be anything. Pixels are made
        // opaque, so 0x00112233 is returned as 0xFF112233.
        for (Color& c : out.pixels) c |= 0xFF000000u;
    }
    return platform::results::ok;
}

// ---- draw ----------------------------------------------------------------------------------

platform::Result DeviceCore::draw(PrimitiveType type, std::uint32_t primitive_count, std::uint32_t start, bool indexed,
                                  std::int32_t base_vertex, const void* user_vertices, std::uint32_t user_stride, const void* user_indices,
                                  Format user_index_format, std::uint32_t user_vertex_count)
{
    // A refused draw is counted and reported; a dropped one (lost device, nothing to draw, no
    // program) is counted and succeeds, as Direct3D 9 lets it.
    const auto refuse = [this] {
        ++stats.skipped_draws;
        return platform::results::invalid_call;
    };
    if (status != platform::results::ok || primitive_count == 0) {
        ++stats.skipped_draws;
        return platform::results::ok;
    }
    // Bytes of each vertex the current layout reads. A declaration, when set, takes precedence
    // over the FVF code.
    const std::uint32_t stride_needed = state.declaration != nullptr ? state.declaration->bytes_read() : fvf_stride(state.fvf);
    // Past the cap the vertex and index counts below could wrap around 32 bits.
    const std::uint32_t count = primitive_count <= caps.max_primitive_count ? vertex_count(type, primitive_count) : 0;
    if ((stride_needed == 0 && state.program == nullptr && state.vertex_shader == nullptr) || count == 0) return refuse();
    context_.make_current();

    unsigned vertex_buffer = 0;
    std::uint32_t vertex_offset = 0;
    std::uint32_t stride = 0;
    std::uint32_t index_size = 2;
    if (user_vertices != nullptr) {
        stride = user_stride;
        // An indexed draw may use fewer or more vertices than it has indices, so the caller states
        // the number. Without indices it is the vertex count itself.
        const std::uint32_t vertices = indexed ? user_vertex_count : count;
        vertex_offset = stream_upload(stream_vbo_, stream_vbo_capacity_, stream_vbo_offset_, user_vertices,
                                      static_cast<std::size_t>(vertices) * stride, GL_ARRAY_BUFFER);
        vertex_buffer = stream_vbo_;
    } else {
        if (state.stream == nullptr || state.stream->gl_name() == 0) return refuse();
        vertex_buffer = state.stream->gl_name();
        vertex_offset = state.stream_offset;
        stride = state.stream_stride;
    }
    // With a smaller stride the fields of one vertex would run into the next, and past the end of
    // the data for the last.
    if (stride < stride_needed) return refuse();
    // The bytes that may be read, counted from the first vertex. The minimum guards the unsigned
    // subtraction: a stream offset beyond the end gives 0 bytes instead of a huge number.
    const std::uint64_t vertex_bytes = user_vertices != nullptr
                                           ? static_cast<std::uint64_t>(indexed ? user_vertex_count : count) * stride
                                           : state.stream->size() - std::min<std::uint64_t>(state.stream_offset, state.stream->size());
    // The last vertex needs only the bytes GL reads of it: the format's fields, or at least the
    // position that apply_vertex_input always sets up (a user program may draw with no format).
    const std::uint64_t vertex_read = std::max<std::uint32_t>(stride_needed, 12);
    // The last vertex does not have to fill its stride. With 92 bytes, 20 bytes read and a stride
    // of 24, this gives 72 / 24 + 1 = 4 vertices, where 92 / 24 would give 3. Too few bytes for
    // one vertex, or a stride of 0, gives none.
    const std::uint64_t vertices_available = stride != 0 && vertex_bytes >= vertex_read ? (vertex_bytes - vertex_read) / stride + 1 : 0;

    std::size_t index_offset = 0;
    if (indexed) {
        if (user_indices != nullptr) {
            index_size = user_index_format == Format::Index32 ? 4 : 2;
            // Highest index, so a bad index cannot read past the vertices.
            std::uint32_t highest = 0;
            // The copy copes with unaligned index data. Starting from v = 0 leaves the upper half
            // clear when an index has 2 bytes, which on a little-endian machine gives its value
            // directly.
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint32_t v = 0;
                std::memcpy(&v, static_cast<const std::byte*>(user_indices) + static_cast<std::size_t>(i) * index_size, index_size);
                highest = std::max(highest, v);
            }
            if (highest >= vertices_available) return refuse();
            // Uploaded after the range check, so refused indices take no room in the stream. The
            // result is a byte offset into the streaming buffer, which the draw call at the end
            // passes on.
            index_offset = stream_upload(stream_ibo_, stream_ibo_capacity_, stream_ibo_offset_, user_indices,
                                         static_cast<std::size_t>(count) * index_size, GL_ELEMENT_ARRAY_BUFFER);
            bind_element_buffer(stream_ibo_);
        } else {
            IndexBuffer* ib = state.indices;
            if (ib == nullptr || ib->gl_name() == 0) return refuse();
            index_size = ib->format() == Format::Index32 ? 4 : 2;
            // Calculated in 64 bits, since start plus count, or their product with the index size,
            // could wrap in 32 and slip under the buffer's size.
            const std::uint64_t end = (static_cast<std::uint64_t>(start) + count) * index_size;
            if (end > ib->size() || base_vertex < 0) return refuse();
            // Fast check against the buffer's highest index; the exact range only when needed.
            std::uint64_t highest = ib->highest_index();
            // The buffer-wide maximum is an upper bound for this draw. If it is 999 with 500
            // vertices available, the range is searched: a highest index of 300 there lets the
            // draw pass, 600 has it refused.
            if (highest + static_cast<std::uint64_t>(base_vertex) >= vertices_available) {
                highest = ib->highest_index(start, count);
                if (highest + static_cast<std::uint64_t>(base_vertex) >= vertices_available) return refuse();
            }
            // GL wants bytes: start 6 with 2-byte indices is offset 12.
            index_offset = static_cast<std::size_t>(start) * index_size;
            bind_element_buffer(ib->gl_name());
        }
    } else if (user_vertices == nullptr && static_cast<std::uint64_t>(start) + count > vertices_available) {
        return refuse();
    }

    // Has to come before select_program: it may change raster_ and raise the viewport version, and
    // it settles target_is_window_ and target_height_, all of which the uniform uploads read.
    apply_framebuffer();
    GlProgram* program = nullptr;
    ProgramVariants::Variant* variant = nullptr;
    if (!select_program(program, variant)) {
        ++stats.skipped_draws;
        return platform::results::ok;
    }
    // Mirrored addressing sampled as clamped where that reads the same texels.
    {
        // Stays null for an indexed draw, and mirror_as_clamp then returns 0. Otherwise it points
        // at the first vertex drawn, in the caller's memory or in the buffer's copy.
        const std::byte* first = nullptr;
        if (!indexed) {
            first = user_vertices != nullptr ? static_cast<const std::byte*>(user_vertices)
                                             : state.stream->data() + state.stream_offset + static_cast<std::size_t>(start) * stride;
        }
        const std::uint32_t clamp = mirror_as_clamp(state, first, stride, count);
        // Marks just the stages whose decision differs from the last draw. Going from binary 01 to
        // 11 marks stage 1, and stage 0 keeps the sampler it has.
        sampler_dirty_ |= clamp ^ mirror_as_clamp_;
        mirror_as_clamp_ = clamp;
    }
    // Whether blending can be left out depends on textures and stage states as well.
    const bool identity = state.rs(RenderState::AlphaBlendEnable) != 0 && blends_by_source_alpha(state) && source_alpha_is_one(state);
    // No setter knows of this decision, as it follows from textures and stage states, so a change
    // has to raise dirty::blend here, before apply_fixed_states reads it.
    if (identity != blend_is_identity_) {
        blend_is_identity_ = identity;
        dirty |= dirty::blend;
    }
    apply_fixed_states();
    // A program or pixel shader may sample any of the eight units, so all are visited and empty
    // ones are bound to 0. The fixed-function stage visits units holding a texture.
    apply_textures(state.program != nullptr || state.pixel_shader != nullptr ? 0xFFu : textures_bound);
    apply_vertex_input(vertex_buffer, vertex_offset, stride);

    const GLenum mode = gl_primitive(type);
    // A rehearsal's draw needs one primitive to reach every stage with this state: the rest
    // would only run the vertex stage (on the processor, for a software renderer) for nothing.
    const auto drawn = static_cast<GLsizei>(rehearsal ? std::min(count, vertex_count(type, 1)) : count);
    if (indexed) {
        // Streamed vertices already have their place in the attribute pointers. Indices from the
        // caller count from 0 in them, so the base vertex applies only to an index buffer's draw.
        gl(glDrawElementsBaseVertex, mode, drawn, static_cast<GLenum>(index_size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT),
           gl_offset(index_offset), GLint{user_indices != nullptr ? 0 : base_vertex});
    } else {
        gl(glDrawArrays, mode, GLint{user_vertices != nullptr ? 0 : static_cast<GLint>(start)}, drawn);
    }
    // Raised after the draw, so the last_draw that select_program has just stamped is the number
    // of draws completed before this one.
    ++stats.draws;
    return platform::results::ok;
}

// Appends data to a streaming buffer and returns the byte offset where it went. The buffer grows
// but does not shrink; capacity and offset are the caller's members, updated in place, and each
// buffer needs its own pair.
unsigned DeviceCore::stream_upload(unsigned& buffer, std::size_t& capacity, std::size_t& offset, const void* data, std::size_t size,
                                   unsigned target)
{
    if (target == GL_ELEMENT_ARRAY_BUFFER) {
        bind_element_buffer(buffer);
    } else {
        gl(glBindBuffer, GLenum{GL_ARRAY_BUFFER}, buffer);
        gl_.vertex_fvf = GlState::unknown;  // attribute pointers must be set again
    }
    if (offset + size > capacity) {
        // Orphan the storage: draws still reading the old one keep it; writes start at 0.
        capacity = std::max(capacity, std::max(initial_stream_bytes, size * 2));
        gl(glBufferData, GLenum{target}, static_cast<GLsizeiptr>(capacity), static_cast<const void*>(nullptr), GLenum{GL_STREAM_DRAW});
        offset = 0;
    }
    gl(glBufferSubData, GLenum{target}, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
    const std::size_t at = offset;
    // The next write starts on a 16-byte boundary: after 20 bytes at 0, (20 + 15) with the low
    // four bits cleared is 32. The value returned is the position from before this step.
    offset = (offset + size + 15) & ~static_cast<std::size_t>(15);
    return static_cast<unsigned>(at);
}

// ---- program selection and uniforms ---------------------------------------------------------

LinkKey DeviceCore::link_key() const
{
    // Describes the pair of shaders to be linked. Translations are identified by address, and a
    // missing stage is filled in from the fixed-function state: without a vertex shader the full
    // key serves, without a pixel shader the fragment part. With both present, fixed keeps its
    // default, so fixed-function changes do not split the links.
    LinkKey key;
    key.vertex = state.vertex_shader != nullptr ? &state.vertex_shader->translation() : nullptr;
    key.pixel = state.pixel_shader != nullptr ? &state.pixel_shader->translation() : nullptr;
    if (key.vertex == nullptr) {
        key.fixed = build_key(state, 0xFFu, true);  // the vertex stage that feeds any fragment stage
    } else if (key.pixel == nullptr) {
        key.fixed = fragment_stage_key(state, textures_bound);
    }
    // Alpha testing under a pixel shader becomes part of the link. An Always test rejects nothing,
    // so it is treated as no test and shares the link of a draw without one.
    if (key.pixel != nullptr && state.rs(RenderState::AlphaTestEnable) != 0 &&
        state.rs(RenderState::AlphaFunc) != static_cast<std::uint32_t>(Cmp::Always)) {
        key.alpha_func = static_cast<std::uint8_t>(state.rs(RenderState::AlphaFunc));
    }
    return key;
}

// Finds the program for this draw, binds it and brings its uniforms up to date. There are three
// routes: shader objects through links_, a user program through its variants, and the
// fixed-function cache. A user program wins over shader objects. False means there is no usable
// program, and draw then skips; variant is set only for a user program.
bool DeviceCore::select_program(GlProgram*& program, ProgramVariants::Variant*& variant)
{
    ShaderProgram* user = state.program;
    if (user == nullptr && (state.vertex_shader != nullptr || state.pixel_shader != nullptr)) {
        if ((dirty & dirty::program) != 0 || current_link_ == nullptr) {
            // links_ is searched when something behind the key has changed, or when another route
            // was used last. Clearing the other two pointers here, as those routes clear this one,
            // keeps a single route current.
            current_link_ = &links_.get(link_key(), stats.programs_built);
            current_program_ = nullptr;
            current_variant_ = nullptr;
            dirty &= ~dirty::program;
        }
        program = &current_link_->program;
        // A link that failed stays current, so later draws with the same state stop here without
        // building it again.
        if (program->failed || program->name == 0) return false;
        program->last_draw = stats.draws;
        // Binding comes before the uploads, as glUniform calls write to whichever program is in
        // use.
        if (GlState::update(gl_.program, program->name)) {
            gl(glUseProgram, program->name);
            ++stats.program_switches;
        }
        upload_uniforms(*program);
        upload_shader_uniforms(*current_link_);
        return true;
    }
    current_link_ = nullptr;
    if (user != nullptr) {
        if ((dirty & dirty::program) != 0 || current_variant_ == nullptr) {
            // A program with its own vertex stage does not depend on fixed-function state, so it
            // gets the default key and a single variant. Otherwise a vertex stage is generated for
            // each distinct key and linked with the program's fragment source.
            const FixedFunctionKey key = user->has_vertex_stage() ? FixedFunctionKey{} : build_key(state, 0xFFu, true);
            ProgramVariants::Variant& v = user->variants().get(key, user->has_vertex_stage());
            // A variant is built on first use. The failed flag is tested as well as the name, or a
            // program that does not link would be compiled again on every draw that needs it.
            if (v.program.name == 0 && !v.program.failed) {
                std::string log;
                const std::string vertex = user->has_vertex_stage() ? user->vertex_source() : generate_vertex_shader(key);
                v.program.build(vertex, user->fragment_source(), &log);
                if (v.program.failed) std::fprintf(stderr, "vistaloom: shader program failed to link: %s\n", log.c_str());
                ++stats.programs_built;
                v.user_locations.clear();
                // Each variant is linked separately and may place its uniforms elsewhere, so
                // locations are kept per variant, in the order of the program's uniforms. A name
                // absent from the linked program gives -1, which upload_user_uniforms skips.
                for (const ShaderProgram::Uniform& u : user->uniforms()) {
                    v.user_locations.push_back(v.program.name != 0 ? glGetUniformLocation(v.program.name, u.name.c_str()) : -1);
                }
            }
            current_variant_ = &v;
            current_program_ = nullptr;
            dirty &= ~dirty::program;
        }
        variant = current_variant_;
        program = &variant->program;
    } else {
        if ((dirty & dirty::program) != 0 || current_program_ == nullptr) {
            // Textures in place are part of the key, so binding or removing one can lead to
            // another program. The counter passed along lets the cache count what it builds.
            current_program_ = &cache_.get(build_key(state, textures_bound, false), stats.programs_built);
            current_variant_ = nullptr;
            dirty &= ~dirty::program;
        }
        program = current_program_;
    }
    if (program->failed || program->name == 0) return false;
    program->last_draw = stats.draws;
    if (GlState::update(gl_.program, program->name)) {
        gl(glUseProgram, program->name);
        ++stats.program_switches;
    }
    upload_uniforms(*program);
    // The version kept in the variant makes this return at once when no value has changed since
    // that variant was last used.
    if (variant != nullptr) upload_user_uniforms(*variant, *user);
    return true;
}

void DeviceCore::update_derived()
{
    // Two stages, transforms before lights, because light directions pass through the view matrix.
    // A derived version equal to the current one means its results still hold, however many
    // programs read them.
    if (derived_transforms_ != versions.transforms) {
        world_view_ = state.world * state.view;
        world_view_proj_ = world_view_ * state.projection;
        core::Matrix inverse;
        // A matrix that squashes space flat has no inverse, for instance one with a scale of 0.
        // Identity then stands in, so that the normal matrix holds usable numbers.
        if (!core::matrix_inverse(world_view_, inverse)) inverse = core::Matrix::identity();
        for (int i = 0; i < 4; ++i) {
            // Transposes the inverse while copying. Normals need this to stay perpendicular under
            // uneven scaling: where x is stretched by 2, the x part of a normal is multiplied by
            // 0.5. Multiplying by world_view_ itself would tilt them.
            for (int j = 0; j < 4; ++j) normal_matrix_.m[i][j] = inverse.m[j][i];
        }
        derived_transforms_ = versions.transforms;
        derived_lighting_ = 0;  // light directions depend on the view
    }
    if (derived_lighting_ != versions.lighting) {
        // Counts the lights accepted so far, not their positions in state. With lights 1 and 3
        // enabled and directional, they fill slots 0 and 1.
        std::size_t n = 0;
        for (std::size_t i = 0; i < state.lights.size(); ++i) {
            const Light& l = state.lights[i];
            if (!state.light_enabled[i] || l.type != LightType::Directional) continue;
            // Towards the light, in camera space (directions ignore the view's translation).
            const core::Vector3 d{l.direction.x, l.direction.y, l.direction.z};
            // Row vector times the upper 3 x 3 of the view matrix. The fourth row, which holds the
            // translation, is left out, since a direction has no position to move.
            const core::Vector3 c{d.x * state.view.m[0][0] + d.y * state.view.m[1][0] + d.z * state.view.m[2][0],
                                  d.x * state.view.m[0][1] + d.y * state.view.m[1][1] + d.z * state.view.m[2][1],
                                  d.x * state.view.m[0][2] + d.y * state.view.m[1][2] + d.z * state.view.m[2][2]};
            // The stored direction points the way the light travels; the sign is turned so that
            // the vector runs from the surface to the light.
            const core::Vector3 to_light = core::vec3_normalize({-c.x, -c.y, -c.z});
            const float dir[4] = {to_light.x, to_light.y, to_light.z, 0.0f};
            std::memcpy(&light_dir_[n * 4], dir, sizeof dir);
            std::memcpy(&light_diffuse_[n * 4], &l.diffuse, sizeof(float) * 4);
            std::memcpy(&light_specular_[n * 4], &l.specular, sizeof(float) * 4);
            std::memcpy(&light_ambient_[n * 4], &l.ambient, sizeof(float) * 4);
            ++n;
        }
        derived_lighting_ = versions.lighting;
    }
}

// Sends what has changed since this program last saw it. Uniform values live in each program, so
// every one keeps its own seen versions, compared with the global counters. Locations below 0 are
// uniforms the program does not have. The program must already be in use.
void DeviceCore::upload_uniforms(GlProgram& p)
{
    // Transforms and lighting share a block because camera-space light data depends on both. A
    // change of material or global ambient comes under the lighting version.
    if (p.seen.transforms != versions.transforms || p.seen.lighting != versions.lighting) {
        update_derived();
        // GL_FALSE sends the rows as they lie in memory, and GLSL takes each for a column. Its
        // matrix times column vector then gives the same result as row vector times matrix on this
        // side.
        if (p.world_view_proj >= 0) gl(glUniformMatrix4fv, p.world_view_proj, 1, GL_FALSE, &world_view_proj_.m[0][0]);
        if (p.world_view >= 0) gl(glUniformMatrix4fv, p.world_view, 1, GL_FALSE, &world_view_.m[0][0]);
        if (p.normal_matrix >= 0) gl(glUniformMatrix4fv, p.normal_matrix, 1, GL_FALSE, &normal_matrix_.m[0][0]);
        if (p.light_dir >= 0) {
            // Sends all slots, not just those filled by update_derived, so the arrays' sizes have
            // to match max_lights.
            gl(glUniform4fv, p.light_dir, max_lights, light_dir_.data());
            gl(glUniform4fv, p.light_diffuse, max_lights, light_diffuse_.data());
            gl(glUniform4fv, p.light_specular, max_lights, light_specular_.data());
            gl(glUniform4fv, p.light_ambient, max_lights, light_ambient_.data());
        }
        const Material& m = state.material;
        if (p.mat_diffuse >= 0) gl(glUniform4fv, p.mat_diffuse, 1, &m.diffuse.r);
        if (p.mat_ambient >= 0) gl(glUniform4fv, p.mat_ambient, 1, &m.ambient.r);
        if (p.mat_specular >= 0) gl(glUniform4fv, p.mat_specular, 1, &m.specular.r);
        if (p.mat_emissive >= 0) gl(glUniform4fv, p.mat_emissive, 1, &m.emissive.r);
        if (p.mat_power >= 0) gl(glUniform1f, p.mat_power, m.power);
        if (p.global_ambient >= 0) {
            float a[4];
            color_floats(state.rs(RenderState::Ambient), a);
            gl(glUniform4fv, p.global_ambient, 1, a);
        }
        p.seen.transforms = versions.transforms;
        p.seen.lighting = versions.lighting;
    }
    if (p.seen.texture_matrices != versions.texture_matrices) {
        if (p.texture_matrix >= 0) gl(glUniformMatrix4fv, p.texture_matrix, max_texture_stages, GL_FALSE, &state.texture_matrix[0].m[0][0]);
        p.seen.texture_matrices = versions.texture_matrices;
    }
    if (p.seen.stage_constants != versions.stage_constants) {
        if (p.tfactor >= 0) {
            float f[4];
            color_floats(state.rs(RenderState::TextureFactor), f);
            gl(glUniform4fv, p.tfactor, 1, f);
        }
        if (p.bump >= 0) {
            float b[4 * max_texture_stages];
            for (int i = 0; i < max_texture_stages; ++i) {
                // These stage states are floats whose bits are kept in 32-bit words, so they are
                // reinterpreted, not converted. Each stage gets one vector holding its 2 x 2
                // matrix row by row.
                b[i * 4 + 0] = bits_float(state.tss(i, TextureStageState::BumpEnvMat00));
                b[i * 4 + 1] = bits_float(state.tss(i, TextureStageState::BumpEnvMat01));
                b[i * 4 + 2] = bits_float(state.tss(i, TextureStageState::BumpEnvMat10));
                b[i * 4 + 3] = bits_float(state.tss(i, TextureStageState::BumpEnvMat11));
            }
            gl(glUniform4fv, p.bump, max_texture_stages, b);
        }
        // Sent on the 0 to 255 scale, without dividing: a reference of 128 arrives as 128.0.
        if (p.alpha_ref >= 0) gl(glUniform1f, p.alpha_ref, static_cast<float>(state.rs(RenderState::AlphaRef) & 0xFFu));
        p.seen.stage_constants = versions.stage_constants;
    }
    if (p.seen.viewport != versions.viewport) {
        const Viewport& vp = state.viewport;
        if (p.viewport >= 0) {
            // The first two numbers are clip-space units per pixel, as clip space is 2 units wide:
            // 2 / 640 = 0.003125. An empty viewport counts as one pixel, which avoids dividing by
            // zero. The last two are the viewport's corner in pixels.
            gl(glUniform4f, p.viewport, 2.0f / static_cast<float>(std::max(1u, vp.width)),
               2.0f / static_cast<float>(std::max(1u, vp.height)), static_cast<float>(vp.x), static_cast<float>(vp.y));
        }
        // This belongs to the target and not to the viewport, yet is sent under the viewport
        // version: apply_framebuffer raises that counter when the pair changes.
        if (p.raster >= 0) gl(glUniform2f, p.raster, raster_[0], raster_[1]);
        p.seen.viewport = versions.viewport;
    }
}

void DeviceCore::upload_shader_uniforms(ShaderLink& link)
{
    // Constants change without any dirty bit, so a version is compared at each draw. Each link
    // remembers the version it has seen, since its uniforms keep their own copy. Only as many
    // registers are sent as the translation says it uses.
    if (link.vs_seen != vs_constants.version && state.vertex_shader != nullptr) {
        const ShaderTranslation& t = state.vertex_shader->translation();
        const auto floats = static_cast<GLsizei>(t.float_constants);
        if (link.vs_floats >= 0) gl(glUniform4fv, link.vs_floats, floats, static_cast<const float*>(vs_constants.floats.data()));
        if (link.vs_ints >= 0)
            gl(glUniform4iv, link.vs_ints, static_cast<GLsizei>(t.int_constants), static_cast<const GLint*>(vs_constants.ints.data()));
        if (link.vs_bools >= 0)
            gl(glUniform1iv, link.vs_bools, static_cast<GLsizei>(t.bool_constants), static_cast<const GLint*>(vs_constants.bools.data()));
        link.vs_seen = vs_constants.version;
    }
    // The same for the pixel stage, with a separate version, so that a change of vertex constants
    // does not send these again.
    if (link.ps_seen != ps_constants.version && state.pixel_shader != nullptr) {
        const ShaderTranslation& t = state.pixel_shader->translation();
        if (link.ps_floats >= 0)
            gl(glUniform4fv, link.ps_floats, static_cast<GLsizei>(t.float_constants),
               static_cast<const float*>(ps_constants.floats.data()));
        if (link.ps_ints >= 0)
            gl(glUniform4iv, link.ps_ints, static_cast<GLsizei>(t.int_constants), static_cast<const GLint*>(ps_constants.ints.data()));
        if (link.ps_bools >= 0)
            gl(glUniform1iv, link.ps_bools, static_cast<GLsizei>(t.bool_constants), static_cast<const GLint*>(ps_constants.bools.data()));
        link.ps_seen = ps_constants.version;
    }
    // vPos and dsy count rows from the top: the window's rows run the other way.
    const std::uint64_t frag_pos = (static_cast<std::uint64_t>(target_height_) << 1) | (target_is_window_ ? 1u : 0u);
    if (link.frag_pos >= 0 && link.frag_pos_seen != frag_pos) {
        // The pair works as scale and offset on the row of a pixel centre. On a window 480 rows
        // high the top row's centre is 479.5, and -479.5 + 479.5 = 0; on our own targets the first
        // centre is 0.5, and 0.5 - 0.5 = 0. The key compared above packs height and target kind
        // into one number, 961 and 960 for these two.
        if (target_is_window_)
            gl(glUniform2f, link.frag_pos, -1.0f, static_cast<float>(target_height_) - 0.5f);
        else
            gl(glUniform2f, link.frag_pos, 1.0f, -0.5f);
        link.frag_pos_seen = frag_pos;
    }
    // Keeps a stamp of its own instead of using the program's seen.stage_constants, which
    // upload_uniforms has already brought up to date by the time this runs.
    if (link.bump_luminance >= 0 && link.stage_seen != versions.stage_constants) {
        float l[2 * max_texture_stages];
        for (int i = 0; i < max_texture_stages; ++i) {
            l[i * 2] = bits_float(state.tss(i, TextureStageState::BumpEnvLScale));
            l[i * 2 + 1] = bits_float(state.tss(i, TextureStageState::BumpEnvLOffset));
        }
        gl(glUniform2fv, link.bump_luminance, max_texture_stages, static_cast<const float*>(l));
        link.stage_seen = versions.stage_constants;
    }
}

void DeviceCore::upload_user_uniforms(ProgramVariants::Variant& v, const ShaderProgram& program)
{
    // The version belongs to the program and the stamp to the variant, so a variant unused for a
    // while catches up when it is next selected.
    if (v.user_version == program.version()) return;
    const auto& uniforms = program.uniforms();
    const auto& values = program.values();
    // The two lists run in parallel. The second bound covers a variant whose list of locations is
    // shorter.
    for (std::size_t i = 0; i < uniforms.size() && i < v.user_locations.size(); ++i) {
        const int location = v.user_locations[i];
        if (location < 0) continue;
        const ShaderProgram::Uniform& u = uniforms[i];
        // All values sit in one array; the uniform's offset finds the first, and the type below
        // decides how the same bits are read. Arrays go in a single call, with the array size as
        // the count.
        const void* data = &values[u.offset];
        const auto n = static_cast<GLsizei>(u.array_size);
        switch (u.gl_type) {
        case GL_FLOAT: gl(glUniform1fv, location, n, static_cast<const float*>(data)); break;
        case GL_FLOAT_VEC2: gl(glUniform2fv, location, n, static_cast<const float*>(data)); break;
        case GL_FLOAT_VEC3: gl(glUniform3fv, location, n, static_cast<const float*>(data)); break;
        case GL_FLOAT_VEC4: gl(glUniform4fv, location, n, static_cast<const float*>(data)); break;
        case GL_FLOAT_MAT4: gl(glUniformMatrix4fv, location, n, GL_FALSE, static_cast<const float*>(data)); break;
        case GL_FLOAT_MAT3: gl(glUniformMatrix3fv, location, n, GL_FALSE, static_cast<const float*>(data)); break;
        case GL_FLOAT_MAT2: gl(glUniformMatrix2fv, location, n, GL_FALSE, static_cast<const float*>(data)); break;
        default: gl(glUniform1iv, location, n, static_cast<const GLint*>(data)); break;  // ints, bools, samplers
        }
    }
    v.user_version = program.version();
}

// ---- GL state application -------------------------------------------------------------------

void DeviceCore::apply_framebuffer()
{
    // Runs only when a target may have changed. Both clear and draw call it first, as later steps
    // read target_is_window_, target_height_ and raster_.
    if ((dirty & dirty::framebuffer) == 0) return;
    // A null render target stands for the back buffer, while a null depth surface means drawing
    // without depth.
    Surface* target = state.render_target != nullptr ? state.render_target : back_buffer.get();
    Surface* depth = state.depth_stencil;
    // The window's buffers join only each other (no depth is fine); anything else moves the
    // back buffer off the window first.
    if (target->is_window() ? depth != nullptr && !depth->is_window() : depth != nullptr && depth->is_window()) {
        leave_window();
    }
    // Asked again instead of reused from the test above, because leave_window may just have given
    // this very surface storage of its own.
    target_is_window_ = target->is_window();
    target_height_ = target->height();
    if (target_is_window_) {
        bind_draw_framebuffer(0);
    } else {
        bind_draw_framebuffer(draw_fbo_);
        // The single | is deliberate: both updates have to run so that both values are recorded.
        // With || a changed name would skip the level's update, and the record would keep an old
        // level.
        if (GlState::update(gl_.color_attachment, target->gl_name()) | GlState::update(gl_.color_level, target->level())) {
            if (target->gl_renderbuffer()) {
                gl(glFramebufferRenderbuffer, GLenum{GL_DRAW_FRAMEBUFFER}, GLenum{GL_COLOR_ATTACHMENT0}, GLenum{GL_RENDERBUFFER},
                   target->gl_name());
            } else {
                gl(glFramebufferTexture2D, GLenum{GL_DRAW_FRAMEBUFFER}, GLenum{GL_COLOR_ATTACHMENT0}, GLenum{GL_TEXTURE_2D},
                   target->gl_name(), static_cast<GLint>(target->level()));
            }
        }
        const unsigned depth_name = depth != nullptr ? depth->gl_name() : 0;
        if (GlState::update(gl_.depth_attachment, depth_name)) {
            // Depth and stencil are both detached before the new surface goes on. When a
            // depth-only surface follows one with stencil, the old stencil would otherwise stay
            // attached.
            gl(glFramebufferRenderbuffer, GLenum{GL_DRAW_FRAMEBUFFER}, GLenum{GL_DEPTH_STENCIL_ATTACHMENT}, GLenum{GL_RENDERBUFFER}, 0u);
            if (depth != nullptr) {
                const FormatInfo* info = format_info(depth->format());
                const GLenum point = info != nullptr && info->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
                gl(glFramebufferRenderbuffer, GLenum{GL_DRAW_FRAMEBUFFER}, point, GLenum{GL_RENDERBUFFER}, depth_name);
            }
        }
    }
    // Top-left conventions on every target: row 0 of our own targets is their top row, so they
    // keep the upper-left origin; the window's row 0 is its bottom row. A target whose fill rule
    // is flipped takes the other origin with clip-space y negated: the same pixels, with the
    // rasteriser's top and bottom (and its facing) swapped.
    const FillRule rule = target_is_window_ ? window_fill_rule_ : target_fill_rule_;
    const bool flipped = rule == FillRule::Flipped;
    // True when exactly one of the two holds. An ordinary window and a flipped target of our own
    // take the lower-left origin; an ordinary target of our own and a flipped window take the
    // upper-left one.
    const GLenum origin = target_is_window_ != flipped ? GL_LOWER_LEFT : GL_UPPER_LEFT;
    if (GlState::update(gl_.clip_origin, std::uint32_t{origin})) gl(glClipControl, origin, GLenum{GL_ZERO_TO_ONE});
    // Counter-clockwise on screen is a GL front face; negating y reverses the winding GL sees.
    const GLenum front = flipped ? GL_CW : GL_CCW;
    if (GlState::update(gl_.front_face, std::uint32_t{front})) gl(glFrontFace, front);
    const std::array<float, 2> raster{fill_rule_shift(rule), fill_rule_y_sign(rule)};
    // The shader has to make up for the origin chosen above, so a changed pair raises the version
    // that upload_uniforms checks before sending raster.
    if (raster != raster_) {
        raster_ = raster;
        ++versions.viewport;
    }
    dirty &= ~dirty::framebuffer;
    // The viewport and scissor rectangles depend on the target's height and orientation, and the
    // depth and stencil tests on whether a depth surface is present, so all are worked out again.
    dirty |= dirty::viewport | dirty::scissor | dirty::depth | dirty::stencil;
}

void DeviceCore::apply_fixed_states()
{
    // A group is looked at only when its bit is set, and inside a group GL is called only for
    // values that differ from the record. apply_framebuffer has to come before, since gl_rect
    // reads the target it settles.
    const std::uint32_t d = dirty;
    if ((d & dirty::blend) != 0) {
        // Left off when draw has found that blending would not alter the result. The factors below
        // are sent only while blending is on; draw raises the bit again when its finding changes.
        const bool on = state.rs(RenderState::AlphaBlendEnable) != 0 && !blend_is_identity_;
        enable(GlState::blending, on);
        if (on) {
            const std::uint32_t src = state.rs(RenderState::SrcBlend);
            const std::uint32_t dst = state.rs(RenderState::DestBlend);
            const bool separate = state.rs(RenderState::SeparateAlphaBlendEnable) != 0;
            // Without separate blending, alpha follows the colour factors. They still go through
            // gl_dest_blend, so a "both" mode sets the destination for alpha too.
            const std::uint32_t asrc = separate ? state.rs(RenderState::SrcBlendAlpha) : src;
            const std::uint32_t adst = separate ? state.rs(RenderState::DestBlendAlpha) : dst;
            const std::array<std::uint32_t, 4> func{gl_blend(src), gl_dest_blend(src, dst), gl_blend(asrc), gl_dest_blend(asrc, adst)};
            if (GlState::update(gl_.blend_func, func)) gl(glBlendFuncSeparate, func[0], func[1], func[2], func[3]);
            const std::uint32_t op = gl_blend_op(state.rs(RenderState::BlendOp));
            const std::array<std::uint32_t, 2> equation{op, separate ? gl_blend_op(state.rs(RenderState::BlendOpAlpha)) : op};
            if (GlState::update(gl_.blend_equation, equation)) gl(glBlendEquationSeparate, equation[0], equation[1]);
            // Compared as the packed colour, and unpacked to floats only when it has changed.
            if (GlState::update(gl_.blend_color, state.rs(RenderState::BlendFactor))) {
                float f[4];
                color_floats(state.rs(RenderState::BlendFactor), f);
                gl(glBlendColor, f[0], f[1], f[2], f[3]);
            }
        }
    }
    if ((d & dirty::depth) != 0) {
        // Without a depth surface nothing is depth tested (the window's framebuffer keeps its
        // depth buffer attached, so GL has to be told).
        enable(GlState::depth_testing, state.rs(RenderState::ZEnable) != 0 && state.depth_stencil != nullptr);
        const std::uint32_t func = gl_compare(state.rs(RenderState::ZFunc));
        if (GlState::update(gl_.depth_func, func)) gl(glDepthFunc, func);
        // Masked writes are set even without a depth surface: clear may have opened the mask, and
        // this puts the application's value back.
        const std::uint32_t mask = state.rs(RenderState::ZWriteEnable) != 0 ? 1u : 0u;
        if (GlState::update(gl_.depth_mask, mask)) gl(glDepthMask, static_cast<GLboolean>(mask));
    }
    if ((d & dirty::raster) != 0) {
        const auto cull = static_cast<Cull>(state.rs(RenderState::CullMode));
        // GL decides facing as seen on screen on every target, like Direct3D: counter-clockwise
        // triangles are GL front faces (glFrontFace(GL_CCW)).
        enable(GlState::culling, cull == Cull::CCW || cull == Cull::CW);
        if (cull == Cull::CCW || cull == Cull::CW) {
            // The cull mode names the winding to be thrown away. Counter-clockwise triangles are
            // the front faces, so culling CCW means culling GL_FRONT.
            const std::uint32_t face = cull == Cull::CCW ? GL_FRONT : GL_BACK;
            if (GlState::update(gl_.cull_face, face)) gl(glCullFace, face);
        }
        const auto fill = static_cast<FillMode>(state.rs(RenderState::FillMode));
        const std::uint32_t mode = fill == FillMode::Point ? GL_POINT : fill == FillMode::Wireframe ? GL_LINE : GL_FILL;
        if (GlState::update(gl_.polygon_mode, mode)) gl(glPolygonMode, GLenum{GL_FRONT_AND_BACK}, mode);
        // Bits 0 to 3 are red, green, blue and alpha. A value of 7 writes the colour and leaves
        // the target's alpha alone.
        const std::uint32_t mask = state.rs(RenderState::ColorWriteEnable) & 0xFu;
        if (GlState::update(gl_.color_mask, mask)) {
            gl(glColorMask, GLboolean{(mask & 1u) != 0}, GLboolean{(mask & 2u) != 0}, GLboolean{(mask & 4u) != 0},
               GLboolean{(mask & 8u) != 0});
        }
    }
    if ((d & dirty::stencil) != 0) {
        const FormatInfo* depth_info = state.depth_stencil != nullptr ? format_info(state.depth_stencil->format()) : nullptr;
        // Needs a surface that really has stencil bits; with a depth-only format the test is off
        // whatever the render state says.
        const bool on = state.rs(RenderState::StencilEnable) != 0 && depth_info != nullptr && depth_info->stencil;
        enable(GlState::stencil_testing, on);
        if (on) {
            // Direct3D compares the low 8 bits of the reference (a stencil buffer has 8 bits);
            // GL would clamp a larger value to 255 instead.
            const std::uint32_t ref = state.rs(RenderState::StencilRef) & 0xFFu;
            const std::uint32_t mask = state.rs(RenderState::StencilMask);
            // Sends one face's test and operations; face 0 is GL's front and 1 its back. The
            // reference and mask are shared by both faces, and the two faces' records are kept
            // apart so that a change to one leaves the other alone.
            const auto side = [&](RenderState func, RenderState fail, RenderState zfail, RenderState pass, int face) {
                const std::array<std::uint32_t, 3> f{gl_compare(state.rs(func)), ref, mask};
                const std::array<std::uint32_t, 3> o{gl_stencil_op(state.rs(fail)), gl_stencil_op(state.rs(zfail)),
                                                     gl_stencil_op(state.rs(pass))};
                const GLenum gl_face = face == 0 ? GL_FRONT : GL_BACK;
                if (GlState::update(gl_.stencil_func[static_cast<std::size_t>(face)], f)) {
                    gl(glStencilFuncSeparate, gl_face, f[0], static_cast<GLint>(f[1]), f[2]);
                }
                if (GlState::update(gl_.stencil_op[static_cast<std::size_t>(face)], o)) gl(glStencilOpSeparate, gl_face, o[0], o[1], o[2]);
            };
            // Two-sided mode: counter-clockwise triangles (GL front faces) take the CCW states.
            if (state.rs(RenderState::TwoSidedStencilMode) != 0) {
                side(RenderState::CcwStencilFunc, RenderState::CcwStencilFail, RenderState::CcwStencilZFail, RenderState::CcwStencilPass,
                     0);
            } else {
                // In one-sided mode front faces use the same states as back faces, so the winding
                // makes no difference.
                side(RenderState::StencilFunc, RenderState::StencilFail, RenderState::StencilZFail, RenderState::StencilPass, 0);
            }
            side(RenderState::StencilFunc, RenderState::StencilFail, RenderState::StencilZFail, RenderState::StencilPass, 1);
        }
        // Stands outside the enabled branch because clear opens this mask even when stencil
        // testing is off, and the record has to return to the application's value.
        if (GlState::update(gl_.stencil_write_mask, state.rs(RenderState::StencilWriteMask))) {
            gl(glStencilMask, GLuint{state.rs(RenderState::StencilWriteMask)});
        }
    }
    if ((d & dirty::viewport) != 0) {
        const Viewport& vp = state.viewport;
        const auto box = gl_rect(static_cast<std::int32_t>(vp.x), static_cast<std::int32_t>(vp.y), static_cast<std::int32_t>(vp.width),
                                 static_cast<std::int32_t>(vp.height));
        if (GlState::update(gl_.viewport, box)) gl(glViewport, box[0], box[1], box[2], box[3]);
        // Depth limits are compared by their bits, as the record holds integers. A NaN then equals
        // itself and is not sent again on every draw.
        const std::array<std::uint32_t, 2> range{float_bits(vp.min_z), float_bits(vp.max_z)};
        if (GlState::update(gl_.depth_range, range)) gl(glDepthRange, static_cast<double>(vp.min_z), static_cast<double>(vp.max_z));
    }
    if ((d & dirty::scissor) != 0) {
        // A rehearsal forces the scissor on with its one-pixel box, whatever the application set,
        // so its draws cannot touch the rest of the target.
        const bool on = rehearsal || state.rs(RenderState::ScissorTestEnable) != 0;
        enable(GlState::scissoring, on);
        if (on) {
            const Rect& r = state.scissor;
            const auto box =
                rehearsal ? rehearsal_box : gl_rect(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
            if (GlState::update(gl_.scissor, box)) gl(glScissor, box[0], box[1], box[2], box[3]);
        }
    }
    // Keeps the three bits that other steps answer for: select_program, apply_framebuffer and
    // apply_vertex_input each clear their own. Dropping one here would lose a change they have not
    // yet handled.
    dirty &= dirty::program | dirty::framebuffer | dirty::vertex_input;
}

void DeviceCore::apply_textures(std::uint32_t units)
{
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(max_samplers); ++i) {
        // Units outside the mask keep their old texture and also their sampler_dirty_ bit, so
        // their settings are sent when they are next used.
        if (((units >> i) & 1u) == 0) continue;
        const Texture* texture = state.textures[i];
        const unsigned name = texture != nullptr ? texture->gl_name() : 0;
        if (GlState::update(gl_.textures[i], name)) {
            // The active unit is switched only when a bind follows; glBindTexture acts on
            // whichever unit is active.
            if (GlState::update(gl_.active_unit, i)) gl(glActiveTexture, GLenum{GL_TEXTURE0 + i});
            gl(glBindTexture, GLenum{GL_TEXTURE_2D}, name);
        }
        // One bit covers the whole sampler: any change sends all its parameters again. Sampler
        // parameters are not in the gl_ record, so this bit alone decides.
        if (((sampler_dirty_ >> i) & 1u) != 0) {
            const auto s = static_cast<int>(i);
            const GLuint sampler = samplers_[i];
            const bool clamp = ((mirror_as_clamp_ >> i) & 1u) != 0;
            const auto wrap = [&](SamplerState address) {
                const std::uint32_t mode = state.ss(s, address);
                // Replaces the mode only on an axis that mirrors. With U mirrored and V wrapping,
                // V goes on wrapping even when the stage is marked.
                return clamp && is_mirror(mode) ? GLint{GL_CLAMP_TO_EDGE} : gl_address(mode);
            };
            gl(glSamplerParameteri, sampler, GLenum{GL_TEXTURE_WRAP_S}, wrap(SamplerState::AddressU));
            gl(glSamplerParameteri, sampler, GLenum{GL_TEXTURE_WRAP_T}, wrap(SamplerState::AddressV));
            const std::uint32_t mag = state.ss(s, SamplerState::MagFilter);
            // Magnification has no mip part, so every filter other than Point comes out as linear.
            gl(glSamplerParameteri, sampler, GLenum{GL_TEXTURE_MAG_FILTER},
               GLint{mag == static_cast<std::uint32_t>(TextureFilter::Point) ? GL_NEAREST : GL_LINEAR});
            gl(glSamplerParameteri, sampler, GLenum{GL_TEXTURE_MIN_FILTER},
               gl_min_filter(state.ss(s, SamplerState::MinFilter), state.ss(s, SamplerState::MipFilter)));
            float border[4];
            color_floats(state.ss(s, SamplerState::BorderColor), border);
            gl(glSamplerParameterfv, sampler, GLenum{GL_TEXTURE_BORDER_COLOR}, static_cast<const GLfloat*>(border));
            gl(glSamplerParameterf, sampler, GLenum{GL_TEXTURE_LOD_BIAS}, bits_float(state.ss(s, SamplerState::MipMapLodBias)));
            // Direct3D's MaxMipLevel names the largest level that may be used, which in GL is the
            // lowest level of detail: a value of 2 keeps levels 0 and 1 from being sampled.
            gl(glSamplerParameterf, sampler, GLenum{GL_TEXTURE_MIN_LOD}, static_cast<float>(state.ss(s, SamplerState::MaxMipLevel)));
            sampler_dirty_ &= ~(1u << i);
        }
    }
}

// The binding is stored in the vertex array object, which stays bound, so one record entry is
// enough to describe it.
void DeviceCore::bind_element_buffer(unsigned buffer)
{
    if (GlState::update(gl_.element_buffer, buffer)) gl(glBindBuffer, GLenum{GL_ELEMENT_ARRAY_BUFFER}, buffer);
}

// ---- vertex input --------------------------------------------------------------------------

void DeviceCore::apply_vertex_input(unsigned buffer, std::uint32_t offset, std::uint32_t stride)
{
    // A declaration is told apart from every FVF code by a value no FVF has; changing from one
    // declaration to another raises dirty::vertex_input.
    constexpr std::uint32_t declared = 0xFFFFFFFEu;
    // The declaration wins over the FVF code, in step with how draw works out the stride it needs.
    const VertexDeclaration* declaration = state.declaration;
    const std::uint32_t code = declaration != nullptr ? declared : state.fvf;
    // A diffuse colour the layout lacks is white to the fixed-function stage and zero to a
    // vertex shader's colour input, as Direct3D 9 hardware reads an input no element feeds.
    const bool shader_reads_inputs = state.vertex_shader != nullptr && state.program == nullptr;
    // Attribute 3 is set before the early return below, because it depends on who reads the colour
    // and not on the layout: the same vertices may go to the fixed-function stage and then to a
    // shader. All four components change together, giving opaque white or zero.
    if (GlState::update(gl_.missing_diffuse, shader_reads_inputs ? 0u : 1u)) {
        const float c = shader_reads_inputs ? 0.0f : 1.0f;
        gl(glVertexAttrib4f, GLuint{3}, c, c, c, c);
    }
    // Everything the attribute pointers depend on is compared. stream_upload marks the FVF entry
    // unknown, so streamed vertices get past this test even when buffer, offset and stride are
    // unchanged.
    if (gl_.vertex_buffer == buffer && gl_.vertex_offset == offset && gl_.vertex_stride == stride && gl_.vertex_fvf == code &&
        (dirty & dirty::vertex_input) == 0) {
        return;
    }
    // glVertexAttribPointer takes its buffer from this binding at the time of the call, so the
    // right one has to be bound before the first attribute is set.
    gl(glBindBuffer, GLenum{GL_ARRAY_BUFFER}, buffer);
    const auto s = static_cast<GLsizei>(stride);
    std::uint32_t used = 0;
    // Sets one pointer and notes the location in used, which the loop at the end turns into
    // enabled and disabled arrays. An attribute set without this helper would be switched off
    // there.
    const auto attribute = [&](GLuint location, GLint size, GLenum type, bool normalized, std::size_t at) {
        gl(glVertexAttribPointer, location, size, type, static_cast<GLboolean>(normalized), s, gl_offset(at));
        used |= 1u << location;
    };
    if (declaration != nullptr) {
        for (const VertexDeclaration::Attribute& a : declaration->attributes()) {
            attribute(static_cast<GLuint>(a.location), a.size, a.gl_type, a.normalized, offset + a.offset);
        }
    } else {
        std::size_t at = offset;
        const bool rhw = (code & fvf::position_mask) == fvf::xyzrhw;
        // The walk follows the fixed order of FVF fields, moving on by each one's size;
        // mirror_as_clamp repeats it. Pre-transformed positions have four floats, 16 bytes, others
        // three, 12 bytes.
        attribute(0, rhw ? 4 : 3, GL_FLOAT, false, at);
        at += rhw ? 16 : 12;
        if ((code & fvf::normal) != 0) {
            attribute(1, 3, GL_FLOAT, false, at);
            at += 12;
        }
        // The point size is stepped over without feeding an attribute; leaving this out would
        // shift every field after it by 4 bytes.
        if ((code & fvf::psize) != 0) at += 4;
        // 0xAARRGGBB words are B, G, R, A bytes in memory.
        if ((code & fvf::diffuse) != 0) {
            // GL_BGRA in place of a component count makes GL swap red and blue while fetching. It
            // is allowed for this byte type only with normalising on, which also scales 255 to
            // 1.0.
            attribute(3, GL_BGRA, GL_UNSIGNED_BYTE, true, at);
            at += 4;
        }
        if ((code & fvf::specular) != 0) {
            attribute(4, GL_BGRA, GL_UNSIGNED_BYTE, true, at);
            at += 4;
        }
        const std::uint32_t sets = std::min<std::uint32_t>((code & fvf::tex_count_mask) >> fvf::tex_count_shift, 8);
        for (std::uint32_t i = 0; i < sets; ++i) {
            static constexpr GLint sizes[4] = {2, 3, 4, 1};
            // The two size bits of set i sit at 16 + 2i, with 0, 1, 2, 3 meaning 2, 3, 4 and 1
            // floats. The code word of a layout with one plain 2D set has 0 there.
            const GLint n = sizes[(code >> (16 + 2 * i)) & 3u];
            attribute(5 + i, n, GL_FLOAT, false, at);
            at += static_cast<std::size_t>(n) * 4;
        }
    }
    // Inputs the layout lacks read the constant values set at creation.
    // Every array is set each time: this runs only when the layout changes, and a remembered
    // enable mask went stale behind other users of the vertex array state.
    for (GLuint i = 0; i < static_cast<GLuint>(vertex_attribute_count); ++i) {
        if (((used >> i) & 1u) != 0)
            gl(glEnableVertexAttribArray, i);
        else
            gl(glDisableVertexAttribArray, i);
    }
    // The record is written once GL has been told everything, so it describes the pointers now in
    // force and the comparison at the top can trust it on the next draw.
    gl_.vertex_buffer = buffer;
    gl_.vertex_offset = offset;
    gl_.vertex_stride = stride;
    gl_.vertex_fvf = code;
    dirty &= ~dirty::vertex_input;
}

}  // namespace gfx::detail
