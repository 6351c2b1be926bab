// The device's programmable half: vertex declarations, shaders from bytecode and their
// constants. Setters only record; the draw links and uploads (gfx/device_core.cpp).
#include "gfx/device.h"

#include "gfx/device_core.h"

namespace gfx {

using platform::Result;
namespace results = platform::results;

// Clears out first, so after a failure the caller holds null and not an earlier declaration.
// describe() both checks the elements and fills the attributes, the flexible-format equivalent and
// bytes_read, so the object is built only from a list that passed.
Result Device::create_vertex_declaration(std::span<const VertexElement> elements, std::shared_ptr<VertexDeclaration>& out)
{
    out.reset();
    std::vector<VertexDeclaration::Attribute> attributes;
    std::uint32_t fvf_equivalent = 0;
    std::uint32_t bytes_read = 0;
    if (!VertexDeclaration::describe(elements, attributes, fvf_equivalent, bytes_read)) return results::invalid_call;
    std::vector<VertexElement> kept;
    for (const VertexElement& e : elements) {
        // Only stream and type are compared with decl_end, so the terminator's other fields don't
        // matter. Neither it nor what follows it is kept; a span without one is copied whole.
        if (e.stream == decl_end.stream && e.type == decl_end.type) break;
        kept.push_back(e);
    }
    out = std::make_shared<VertexDeclaration>(*core_, std::move(kept), std::move(attributes), fvf_equivalent, bytes_read);
    return results::ok;
}

// A declaration of another device is ignored and the current one stays bound. Null is accepted and
// makes input_fvf() fall back to the state's fvf. The state holds a plain pointer, so binding does
// not keep the declaration alive.
void Device::set_vertex_declaration(VertexDeclaration* declaration)
{
    detail::DeviceCore& c = *core_;
    if (declaration != nullptr && !c.owns(*declaration)) return;
    if (c.state.declaration == declaration) return;
    c.state.declaration = declaration;
    c.state.declaration_fvf = declaration != nullptr ? declaration->fvf_equivalent() : 0;
    // Two bits, because the equivalent format feeds the fixed-function key while the attributes
    // decide the vertex layout. With only one raised, the draw would keep a stale program or a
    // stale layout.
    c.dirty |= detail::dirty::program | detail::dirty::vertex_input;
}

VertexDeclaration* Device::vertex_declaration() const { return core_->state.declaration; }

namespace {

// Shared by both shader kinds: T and pixel must agree, since pixel tells the cache how to read the
// tokens and T is what wraps the translation. out stays null on failure.
template <class T>
Result create_shader(detail::DeviceCore& core, std::span<const std::uint32_t> tokens, bool pixel, std::shared_ptr<T>& out,
                     std::string* diagnostic)
{
    out.reset();
    core.make_current();
    std::string reason;
    auto translation = core.shaders.get(tokens, pixel, reason, core.stats.shaders_translated);
    // Written before the null check so that a failed translation still reports its reason. On
    // success it also replaces whatever text the caller's string held.
    if (diagnostic != nullptr) *diagnostic = reason;
    if (translation == nullptr) return results::invalid_call;
    out = std::make_shared<T>(core, std::move(translation));
    return results::ok;
}

}  // namespace

Result Device::create_vertex_shader(std::span<const std::uint32_t> tokens, std::shared_ptr<VertexShader>& out, std::string* diagnostic)
{
    return create_shader(*core_, tokens, false, out, diagnostic);
}

Result Device::create_pixel_shader(std::span<const std::uint32_t> tokens, std::shared_ptr<PixelShader>& out, std::string* diagnostic)
{
    return create_shader(*core_, tokens, true, out, diagnostic);
}

// Null unbinds the vertex shader. A foreign shader, or the one already bound, returns before the
// dirty bit is raised, so repeated sets cost the next draw nothing.
void Device::set_vertex_shader(VertexShader* shader)
{
    detail::DeviceCore& c = *core_;
    if ((shader != nullptr && !c.owns(*shader)) || c.state.vertex_shader == shader) return;
    c.state.vertex_shader = shader;
    c.dirty |= detail::dirty::program;
}

void Device::set_pixel_shader(PixelShader* shader)
{
    detail::DeviceCore& c = *core_;
    if ((shader != nullptr && !c.owns(*shader)) || c.state.pixel_shader == shader) return;
    c.state.pixel_shader = shader;
    c.dirty |= detail::dirty::program;
}

VertexShader* Device::vertex_shader() const { return core_->state.vertex_shader; }
PixelShader* Device::pixel_shader() const { return core_->state.pixel_shader; }

void Device::set_vertex_shader_constant_f(std::uint32_t start, const float* data, std::uint32_t vec4_count)
{
    core_->vs_constants.set_floats(start, data, vec4_count, detail::ShaderConstants::float_count);
}

void Device::set_vertex_shader_constant_i(std::uint32_t start, const std::int32_t* data, std::uint32_t int4_count)
{
    core_->vs_constants.set_ints(start, data, int4_count);
}

void Device::set_vertex_shader_constant_b(std::uint32_t start, const std::int32_t* data, std::uint32_t bool_count)
{
    core_->vs_constants.set_bools(start, data, bool_count);
}

// Besides the constant set written, the last argument sets this apart from the vertex setter: 224
// here, ShaderConstants::float_count there. Code shared between the two has to keep that
// difference.
void Device::set_pixel_shader_constant_f(std::uint32_t start, const float* data, std::uint32_t vec4_count)
{
    core_->ps_constants.set_floats(start, data, vec4_count, 224);
}

void Device::set_pixel_shader_constant_i(std::uint32_t start, const std::int32_t* data, std::uint32_t int4_count)
{
    core_->ps_constants.set_ints(start, data, int4_count);
}

void Device::set_pixel_shader_constant_b(std::uint32_t start, const std::int32_t* data, std::uint32_t bool_count)
{
    core_->ps_constants.set_bools(start, data, bool_count);
}

}  // namespace gfx
