// Index: key building (normalisation) | vertex stage generation | fragment stage generation.
#include "gfx/fixed_function.h"

#include "gfx/pixel_centre.h"

#include <cstring>
#include <string_view>

namespace gfx::detail {

namespace {

// Marks an argument slot the operation does not read. Real arguments are masked with 0x3F and so
// reach 63 at most, which keeps them apart from this value; op_expr tests for it before it calls
// arg_expr.
constexpr std::uint8_t unused_arg = 0xFF;

std::uint8_t u8(std::uint32_t v) { return static_cast<std::uint8_t>(v); }

// Which of arg1, arg2, arg0 an operation reads.
void args_used(std::uint32_t op, bool used[3])
{
    used[0] = used[1] = used[2] = false;
    switch (static_cast<TextureOp>(op)) {
    case TextureOp::Disable:
    case TextureOp::BumpEnvMap:
    case TextureOp::BumpEnvMapLuminance: break;
    case TextureOp::SelectArg1:
    case TextureOp::PreModulate: used[0] = true; break;
    case TextureOp::SelectArg2: used[1] = true; break;
    case TextureOp::MultiplyAdd:
    case TextureOp::Lerp: used[0] = used[1] = used[2] = true; break;
    // Operations not listed above, unknown values included, count as reading arg1 and arg2.
    default: used[0] = used[1] = true; break;
    }
}

// Reports operations that read the stage's texture by themselves, whatever their arguments are.
// Reads through an argument that selects the texture are found separately, in build_key's argument
// loop.
bool reads_texture(std::uint32_t op)
{
    switch (static_cast<TextureOp>(op)) {
    case TextureOp::BlendTextureAlpha:
    case TextureOp::BlendTextureAlphaPM:
    case TextureOp::BumpEnvMap:
    case TextureOp::BumpEnvMapLuminance: return true;
    default: return false;
    }
}

bool is_bump(std::uint32_t op)
{
    return op == static_cast<std::uint32_t>(TextureOp::BumpEnvMap) || op == static_cast<std::uint32_t>(TextureOp::BumpEnvMapLuminance);
}

// Returns 0 for the material, 1 for the vertex diffuse colour and 2 for the vertex specular
// colour, the numbers source_name turns into GLSL names. A source whose colour the vertex format
// lacks falls back to the material: Color2 without a specular colour gives 0. Such a state
// therefore shares its key with one that asks for the material directly.
std::uint8_t material_source(std::uint32_t source, bool color_vertex, bool has_diffuse, bool has_specular)
{
    const auto s = static_cast<MaterialSource>(source);
    if (!color_vertex) return 0;
    if (s == MaterialSource::Color1 && has_diffuse) return 1;
    if (s == MaterialSource::Color2 && has_specular) return 2;
    return 0;
}

}  // namespace

// Comparing raw bytes works only while the key and its stages have no padding. A wider member
// could bring padding in, and equal keys could then compare and hash as different.
bool FixedFunctionKey::operator==(const FixedFunctionKey& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }

std::size_t KeyHash::operator()(const FixedFunctionKey& key) const
{
    // FNV-1a over the key's bytes; the key has no padding (all members are bytes).
    const auto* bytes = reinterpret_cast<const unsigned char*>(&key);
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < sizeof key; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

// ---- key building --------------------------------------------------------------------------

FixedFunctionKey build_key(const DeviceState& state, std::uint32_t textures_bound, bool custom_fragment)
{
    // Every field starts at zero, and the code below fills in a field only where it can change the
    // picture. State that has no effect thus stays out of the key and does not multiply the
    // programs.
    FixedFunctionKey key;
    const std::uint32_t code = state.input_fvf();
    key.pretransformed = (code & fvf::position_mask) == fvf::xyzrhw ? 1 : 0;
    key.has_normal = (code & fvf::normal) != 0 ? 1 : 0;
    key.has_diffuse = (code & fvf::diffuse) != 0 ? 1 : 0;
    key.has_specular = (code & fvf::specular) != 0 ? 1 : 0;
    key.custom_fragment = custom_fragment ? 1 : 0;
    key.flat = state.rs(RenderState::ShadeMode) == static_cast<std::uint32_t>(ShadeMode::Flat) ? 1 : 0;

    if (key.pretransformed == 0 && state.rs(RenderState::Lighting) != 0) {
        key.lighting = 1;
        std::uint8_t count = 0;
        // Only enabled directional lights are counted. The generated loop runs over indices 0 to
        // light_count - 1, so the light uniforms must be packed: with lights 0 and 3 enabled, the
        // count is 2 and light 3 belongs in slot 1.
        for (int i = 0; i < max_lights; ++i) {
            if (state.light_enabled[static_cast<std::size_t>(i)] &&
                state.lights[static_cast<std::size_t>(i)].type == LightType::Directional) {
                ++count;
            }
        }
        key.light_count = count;
        key.local_viewer = state.rs(RenderState::LocalViewer) != 0 ? 1 : 0;
        key.normalize = state.rs(RenderState::NormalizeNormals) != 0 ? 1 : 0;
        const bool cv = state.rs(RenderState::ColorVertex) != 0;
        key.diffuse_source = material_source(state.rs(RenderState::DiffuseMaterialSource), cv, key.has_diffuse, key.has_specular);
        key.ambient_source = material_source(state.rs(RenderState::AmbientMaterialSource), cv, key.has_diffuse, key.has_specular);
        key.specular_source = material_source(state.rs(RenderState::SpecularMaterialSource), cv, key.has_diffuse, key.has_specular);
        key.emissive_source = material_source(state.rs(RenderState::EmissiveMaterialSource), cv, key.has_diffuse, key.has_specular);
        if (key.light_count == 0) key.local_viewer = key.normalize = 0;
    } else {
        key.has_normal = 0;  // normals feed lighting and texgen only
    }
    // The specular add needs something to add, either from lighting or from the vertices. Without
    // such an input the flag is dropped, so switching it on does not create a second program for
    // the same picture.
    const bool specular_input = key.lighting != 0 || key.has_specular != 0;
    key.specular_enable = state.rs(RenderState::SpecularEnable) != 0 && specular_input && !custom_fragment ? 1 : 0;
    // The viewer position only shapes the half vector of the specular term, so it does not matter
    // once lighting or specular is off.
    if (key.lighting == 0 || key.specular_enable == 0) key.local_viewer = 0;

    // A test that always passes equals no test, so both leave alpha_func at 0 and the shader gets
    // no discard.
    if (!custom_fragment && state.rs(RenderState::AlphaTestEnable) != 0 &&
        state.rs(RenderState::AlphaFunc) != static_cast<std::uint32_t>(Cmp::Always)) {
        key.alpha_func = u8(state.rs(RenderState::AlphaFunc));
    }

    bool previous_bump = false;
    bool needs_normal = false;
    for (int i = 0; i < max_texture_stages; ++i) {
        StageKey& sk = key.stages[i];
        const std::uint32_t color_op = state.tss(i, TextureStageState::ColorOp);
        bool samples = false;
        if (custom_fragment) {
            samples = true;  // a user fragment stage may sample any stage
        } else {
            // The first disabled colour operation ends the cascade. This stage and the later ones
            // keep color_op 0, which is where generate_fragment_shader stops too.
            if (color_op == static_cast<std::uint32_t>(TextureOp::Disable) || color_op == 0) break;
            std::uint32_t alpha_op = state.tss(i, TextureStageState::AlphaOp);
            // An unset alpha operation is stored as Disable, so both forms give one key and the
            // stage hands on the alpha of current.
            if (alpha_op == 0) alpha_op = static_cast<std::uint32_t>(TextureOp::Disable);
            sk.color_op = u8(color_op);
            sk.alpha_op = u8(alpha_op);
            const TextureStageState color_args[3] = {TextureStageState::ColorArg1, TextureStageState::ColorArg2,
                                                     TextureStageState::ColorArg0};
            const TextureStageState alpha_args[3] = {TextureStageState::AlphaArg1, TextureStageState::AlphaArg2,
                                                     TextureStageState::AlphaArg0};
            bool used_c[3];
            bool used_a[3];
            args_used(color_op, used_c);
            args_used(alpha_op, used_a);
            bool color_reads = reads_texture(color_op);
            // A bump operation in the alpha slot produces no alpha: the fragment stage treats it
            // like Disable, so it needs no texture.
            bool alpha_reads = reads_texture(alpha_op) && !is_bump(alpha_op);
            for (int a = 0; a < 3; ++a) {
                // The mask keeps the source selector and the modifier bits. Slots the operation
                // ignores get the marker, so leftover state in them cannot split the key.
                sk.color_arg[a] = used_c[a] ? u8(state.tss(i, color_args[a]) & 0x3F) : unused_arg;
                sk.alpha_arg[a] = used_a[a] ? u8(state.tss(i, alpha_args[a]) & 0x3F) : unused_arg;
                if (used_c[a] && (sk.color_arg[a] & ta::select_mask) == ta::texture) color_reads = true;
                if (used_a[a] && (sk.alpha_arg[a] & ta::select_mask) == ta::texture) alpha_reads = true;
            }
            samples = color_reads || alpha_reads;
            if (((textures_bound >> i) & 1u) == 0) {
                // No texture here: an operation that would read it passes current on instead.
                // (A bump stage without a texture moves nothing; that is handled where it draws.)
                const std::uint8_t pass[3] = {u8(ta::current), unused_arg, unused_arg};
                // Colour and alpha are replaced independently. With no texture, a colour Modulate
                // of texture and diffuse becomes SelectArg1 of current, while an alpha operation
                // that reads only diffuse stays as it is.
                if (color_reads && !is_bump(color_op)) {
                    sk.color_op = u8(static_cast<std::uint32_t>(TextureOp::SelectArg1));
                    std::memcpy(sk.color_arg, pass, sizeof pass);
                }
                if (alpha_reads) {
                    sk.alpha_op = u8(static_cast<std::uint32_t>(TextureOp::SelectArg1));
                    std::memcpy(sk.alpha_arg, pass, sizeof pass);
                }
            }
            sk.result_temp = (state.tss(i, TextureStageState::ResultArg) & ta::select_mask) == ta::temp ? 1 : 0;
        }
        const bool bound = (textures_bound >> i) & 1u;
        // previous_bump still describes the stage before this one, so this must come ahead of the
        // update on the next line. With a bump operation in stage 0 and a texture in stage 1,
        // stage 1 is marked as bumped.
        sk.bumped = previous_bump && bound ? 1 : 0;
        previous_bump = !custom_fragment && is_bump(color_op);
        // Coordinate state enters the key only for a stage that really samples. For the others it
        // stays zero and the vertex stage writes a constant.
        if (samples && bound) {
            sk.sampled = 1;
            const std::uint32_t index = state.tss(i, TextureStageState::TexCoordIndex);
            // The generation mode sits above bit 16 and the set number in the low three bits. An
            // index of 0x20001 gives mode 2, so the 1 is ignored and coord_set stays 0.
            sk.coord_gen = u8((index >> 16) & 0xF);
            if (key.pretransformed != 0 && sk.coord_gen != 0) sk.coord_gen = 0;  // no camera space
            if (sk.coord_gen == 0) {
                sk.coord_set = u8(index & 7u);
            } else if (sk.coord_gen != 2) {
                needs_normal = true;
            }
            const std::uint32_t flags = state.tss(i, TextureStageState::TextureTransformFlags);
            sk.transform = u8(flags & 7u);
            // Three bits can hold up to 7, but a coordinate has at most four components.
            if (sk.transform > 4) sk.transform = 4;
            sk.projected = sk.transform != 0 && (flags & ttff::projected) != 0 ? 1 : 0;
        }
    }
    // With lighting off, has_normal was cleared above; a stage that generates coordinates from the
    // normal brings it back if the vertices carry one. Pre-transformed vertices cannot get here
    // with needs_normal set, because their coord_gen was forced to 0.
    if (needs_normal && (code & fvf::normal) != 0) key.has_normal = 1;

    const std::uint32_t sets = (code & fvf::tex_count_mask) >> fvf::tex_count_shift;
    for (const StageKey& sk : key.stages) {
        // Sizes are recorded only for sets that a sampled stage passes through. A set the format
        // does not declare keeps size 0, which generate_vertex_shader reads as missing.
        if (sk.sampled == 0 || sk.coord_gen != 0 || sk.coord_set >= sets) continue;
        static constexpr std::uint8_t dims[4] = {2, 3, 4, 1};
        // The format stores two bits per set from bit 16 up, and the codes 0, 1, 2, 3 mean 2, 3, 4
        // and 1 floats. For set 1 the bits are 18 and 19; a code of 1 there gives three floats.
        key.texcoord_dims[sk.coord_set] = dims[(code >> (16 + 2 * sk.coord_set)) & 3u];
    }
    return key;
}

FixedFunctionKey fragment_stage_key(const DeviceState& state, std::uint32_t textures_bound)
{
    // Runs the full normalisation and then copies only what the fragment stage uses.
    // specular_enable is read from the state again, because build_key clears it when the vertex
    // format has no specular colour and lighting is off, which says nothing about a vertex
    // shader's output.
    FixedFunctionKey key = build_key(state, textures_bound, false);
    FixedFunctionKey fragment;
    fragment.flat = key.flat;
    fragment.alpha_func = key.alpha_func;
    // A vertex shader always has a specular output (black unless written).
    fragment.specular_enable = state.rs(RenderState::SpecularEnable) != 0 ? 1 : 0;
    for (int i = 0; i < max_texture_stages; ++i) {
        // The fragment shader reads vl_tex[i] however it was made, so the set and the generation
        // mode are cleared. transform and projected stay, since they choose the divisor of the
        // lookup.
        StageKey stage = key.stages[i];
        stage.coord_set = 0;
        stage.coord_gen = 0;
        fragment.stages[i] = stage;
    }
    return fragment;
}

// ---- vertex stage --------------------------------------------------------------------------

namespace {

const char* source_name(std::uint8_t source, const char* material)
{
    switch (source) {
    case 1: return "vl_diffuse";
    case 2: return "vl_specular";
    default: return material;
    }
}

void append_common_uniforms(std::string& s)
{
    // The same block goes into every vertex shader. The linker drops uniforms that main does not
    // use, and looking up the location of such a one gives -1.
    s += "uniform mat4 vl_world_view_proj;\n"
         "uniform mat4 vl_world_view;\n"
         "uniform mat4 vl_normal_matrix;\n"
         "uniform vec4 vl_viewport;\n"  // 2/W, 2/H, X, Y of the viewport
         "uniform mat4 vl_texture_matrix[8];\n"
         "uniform vec4 vl_light_dir[8];\n"
         "uniform vec4 vl_light_diffuse[8];\n"
         "uniform vec4 vl_light_specular[8];\n"
         "uniform vec4 vl_light_ambient[8];\n"
         "uniform vec4 vl_mat_diffuse;\n"
         "uniform vec4 vl_mat_ambient;\n"
         "uniform vec4 vl_mat_specular;\n"
         "uniform vec4 vl_mat_emissive;\n"
         "uniform float vl_mat_power;\n"
         "uniform vec4 vl_global_ambient;\n";
}

}  // namespace

FixedFunctionKey probe_key()
{
    FixedFunctionKey key;
    key.has_diffuse = 1;
    key.has_specular = 1;
    key.custom_fragment = 1;
    // Stage i copies set i. Four floats and no transform make generate_vertex_shader pass the
    // attribute on whole; a size of 0 would turn the output into a constant.
    for (int i = 0; i < max_texture_stages; ++i) {
        key.texcoord_dims[i] = 4;
        key.stages[i].sampled = 1;
        key.stages[i].coord_set = static_cast<std::uint8_t>(i);
    }
    return key;
}

// Writes main in the order position, colours, texture coordinates. The position part must declare
// both pc and n on every path, because lighting and coordinate generation use them by name. The
// text depends on the key alone, so equal keys give equal programs.
std::string generate_vertex_shader(const FixedFunctionKey& key)
{
    std::string s;
    s.reserve(4096);
    s += "#version 330 core\n"
         "layout(location = 0) in vec4 vl_position;\n"
         "layout(location = 1) in vec3 vl_normal;\n"
         "layout(location = 3) in vec4 vl_diffuse;\n"
         "layout(location = 4) in vec4 vl_specular;\n";
    // Set i is read from attribute location 5 + i, so set 2 is at 7. The vertex array setup has to
    // use the same numbers.
    for (int i = 0; i < 8; ++i) {
        s += std::string("layout(location = ").append(std::to_string(5 + i)) +
             std::string(") in vec4 vl_texcoord").append(std::to_string(i)) + ";\n";
    }
    append_common_uniforms(s);
    s += detail::pixel_centre_glsl;
    const char* interp = key.flat != 0 ? "flat " : "";
    s += std::string(interp) + "out vec4 vl_color0;\n" + interp + "out vec4 vl_color1;\nout vec4 vl_tex[8];\n";
    s += "void main() {\n";
    // Vertices in pixels carry 1/w. The position is multiplied by w so that GL's own divide brings
    // back the pixel position, while w still gives perspective-correct interpolation: a stored 0.5
    // makes w = 2, and ndc * 2 / 2 is ndc again. A stored 0 counts as w = 1 to avoid dividing by
    // zero.
    if (key.pretransformed != 0) {
        // Pixels with Direct3D 9 pixel centres, moved onto GL's (gfx/pixel_centre.h).
        s += "  float w = vl_position.w == 0.0 ? 1.0 : 1.0 / vl_position.w;\n"
             "  vec2 ndc = vec2((vl_position.x + vl_raster.x - vl_viewport.z) * vl_viewport.x - 1.0,\n"
             "                  (1.0 - (vl_position.y + vl_raster.x - vl_viewport.w) * vl_viewport.y) * vl_raster.y);\n"
             "  gl_Position = vec4(ndc * w, vl_position.z * w, w);\n"
             "  vec3 pc = vl_position.xyz;\n"
             "  vec3 n = vec3(0.0);\n";
    } else {
        s += "  vec4 p = vec4(vl_position.xyz, 1.0);\n"
             "  gl_Position = vl_to_gl_pixel_centres(vl_world_view_proj * p);\n"
             "  vec3 pc = (vl_world_view * p).xyz;\n";
        if (key.has_normal != 0) {
            // The w of 0 keeps any translation in the matrix away from the normal.
            s += "  vec3 n = (vl_normal_matrix * vec4(vl_normal, 0.0)).xyz;\n";
            // Normalising a zero vector is undefined in GLSL, so such a normal stays zero and gets
            // no light from the ndl > 0 test.
            if (key.normalize != 0) s += "  n = length(n) > 0.0 ? normalize(n) : n;\n";
        } else {
            // A zero normal makes every ndl 0, so a lit vertex without normals shows only its
            // emissive and ambient parts.
            s += "  vec3 n = vec3(0.0);\n";
        }
    }
    if (key.lighting != 0) {
        s += std::string("  vec4 md = ") + source_name(key.diffuse_source, "vl_mat_diffuse") + ";\n" +
             "  vec4 ma = " + source_name(key.ambient_source, "vl_mat_ambient") + ";\n" +
             "  vec4 ms = " + source_name(key.specular_source, "vl_mat_specular") + ";\n" +
             "  vec4 me = " + source_name(key.emissive_source, "vl_mat_emissive") + ";\n" +
             "  vec3 amb = vl_global_ambient.rgb;\n"
             "  vec3 dif = vec3(0.0);\n"
             "  vec3 spe = vec3(0.0);\n";
        // The count is written into the loop as a literal. Ambient light is added whichever way
        // the surface faces; diffuse and specular only when it faces the light.
        if (key.light_count > 0) {
            s += std::string("  for (int i = 0; i < ").append(std::to_string(key.light_count)) +
                 "; ++i) {\n"
                 "    vec3 l = vl_light_dir[i].xyz;\n"
                 "    float ndl = dot(n, l);\n"
                 "    amb += vl_light_ambient[i].rgb;\n"
                 "    if (ndl > 0.0) {\n"
                 "      dif += vl_light_diffuse[i].rgb * ndl;\n";
            if (key.specular_enable != 0) {
                // Camera space looks along +z, so the direction towards a distant viewer is (0, 0,
                // -1). A local viewer sits at the origin, which makes the direction -pc, different
                // for each vertex.
                s += key.local_viewer != 0 ? "      vec3 v = normalize(-pc);\n" : "      vec3 v = vec3(0.0, 0.0, -1.0);\n";
                // The test on ndh keeps pow away from negative or zero bases, for which its result
                // can be undefined.
                s += "      float ndh = dot(n, normalize(v + l));\n"
                     "      if (ndh > 0.0) spe += vl_light_specular[i].rgb * pow(ndh, vl_mat_power);\n";
            }
            s += "    }\n  }\n";
        }
        // Alpha comes from the diffuse source alone; lights do not change it. With emissive 0.1,
        // ambient 0.5 * 0.2 and diffuse 0.8 * 0.75, a channel becomes 0.1 + 0.1 + 0.6 = 0.8.
        s += "  vl_color0 = vec4(clamp(me.rgb + ma.rgb * amb + md.rgb * dif, 0.0, 1.0), md.a);\n"
             "  vl_color1 = vec4(clamp(ms.rgb * spe, 0.0, 1.0), 0.0);\n";
    } else {
        // For a colour that no vertex array supplies, GL reads the attribute's constant value,
        // which is (0, 0, 0, 1) unless set otherwise.
        s += "  vl_color0 = vl_diffuse;\n  vl_color1 = vl_specular;\n";
    }
    for (int i = 0; i < max_texture_stages; ++i) {
        const StageKey& sk = key.stages[i];
        const std::string out = std::string("vl_tex[").append(std::to_string(i)) + "]";
        if (sk.sampled == 0) {
            // The whole vl_tex array is an output, and elements left unwritten would be undefined,
            // so unused stages get a constant.
            s += "  " + out + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
            continue;
        }
        std::string tc;
        switch (sk.coord_gen) {
        case 0: {
            const std::string in = std::string("vl_texcoord").append(std::to_string(sk.coord_set));
            // Missing components as Direct3D 9 fills them before a texture transform: the one
            // after the last given is 1, so 2D translations sit in the third row. Untransformed
            // they read as GL fills the attribute, (x, y, 0, 1), which is what pixel shaders see.
            // A set the format lacks reads as zero.
            const std::uint8_t dims = key.texcoord_dims[sk.coord_set];
            if (sk.transform == 0 && dims == 0) {
                tc = "vec4(0.0)";
                break;
            }
            // An untransformed set takes the path for four floats and is copied as GL filled it.
            // Two floats (0.25, 0.5) become (0.25, 0.5, 0, 1) without a transform, but (0.25, 0.5,
            // 1, 0) ahead of a matrix.
            switch (sk.transform == 0 ? 4 : dims) {
            case 1: tc = "vec4(" + in + ".x, 1.0, 0.0, 0.0)"; break;
            case 2: tc = "vec4(" + in + ".xy, 1.0, 0.0)"; break;
            case 3: tc = "vec4(" + in + ".xyz, 1.0)"; break;
            case 4: tc = in; break;
            default: tc = "vec4(0.0, 0.0, 1.0, 0.0)"; break;
            }
            break;
        }
        case 1: tc = "vec4(n, 1.0)"; break;
        case 2: tc = "vec4(pc, 1.0)"; break;
        // reflect expects the direction from the eye to the vertex, which is pc normalised, and a
        // normal of unit length.
        case 3: tc = "vec4(reflect(normalize(pc), n), 1.0)"; break;
        // Brings the normal's x and y from -1..1 into 0..1, so a normal of (0, 0, -1) lands at
        // (0.5, 0.5).
        default: tc = "vec4(n.xy * 0.5 + 0.5, 0.0, 1.0)"; break;
        }
        // The matrix belongs to the stage and not to the coordinate set, so two stages can share a
        // set and still move it differently.
        if (sk.transform != 0) tc = std::string("vl_texture_matrix[").append(std::to_string(i)) + "] * " + tc;
        s += "  " + out + " = " + tc + ";\n";
    }
    s += "}\n";
    return s;
}

// ---- fragment stage ------------------------------------------------------------------------

std::string fragment_interface()
{
    // The names and types pair up with the outputs of generate_vertex_shader, so a change here
    // needs one there. The version line must stay first, and a shader body is appended after this
    // text.
    return "#version 330 core\n"
           "in vec4 vl_color0;\n"
           "in vec4 vl_color1;\n"
           "in vec4 vl_tex[8];\n"
           "uniform vec4 vl_tfactor;\n"
           "out vec4 vl_frag_color;\n";
}

namespace {

std::string arg_expr(std::uint8_t arg, int stage)
{
    std::string base;
    switch (arg & ta::select_mask) {
    case ta::diffuse: base = "diffuse"; break;
    case ta::current: base = "current"; break;
    case ta::texture: base = std::string("t").append(std::to_string(stage)); break;
    case ta::tfactor: base = "vl_tfactor"; break;
    case ta::specular: base = "specular"; break;
    case ta::temp: base = "temp"; break;
    default: base = "vec4(1.0)"; break;
    }
    if ((arg & ta::alpha_replicate) != 0) base = base + ".aaaa";
    // op_expr joins arguments without adding parentheses of its own, so the subtraction needs them
    // here. For the texture of stage 1 with both modifiers the result is (vec4(1.0) - t1.aaaa).
    if ((arg & ta::complement) != 0) base = "(vec4(1.0) - " + base + ")";
    return base;
}

// The operation on vec4 arguments; the caller takes .rgb or .a of the result.
std::string op_expr(std::uint8_t op, const std::uint8_t args[3], int stage)
{
    // Unread slots still need a valid expression, though the operation's text does not use it. The
    // returned text may be a bare sum, so the caller wraps it in parentheses before taking .rgb or
    // .a.
    const std::string a1 = args[0] != unused_arg ? arg_expr(args[0], stage) : "vec4(0.0)";
    const std::string a2 = args[1] != unused_arg ? arg_expr(args[1], stage) : "vec4(0.0)";
    const std::string a0 = args[2] != unused_arg ? arg_expr(args[2], stage) : "vec4(0.0)";
    const std::string t = std::string("t").append(std::to_string(stage));
    switch (static_cast<TextureOp>(op)) {
    case TextureOp::SelectArg1:
    case TextureOp::PreModulate: return a1;
    case TextureOp::SelectArg2: return a2;
    case TextureOp::Modulate: return a1 + " * " + a2;
    case TextureOp::Modulate2x: return "2.0 * " + a1 + " * " + a2;
    case TextureOp::Modulate4x: return "4.0 * " + a1 + " * " + a2;
    case TextureOp::Add: return a1 + " + " + a2;
    case TextureOp::AddSigned: return a1 + " + " + a2 + " - vec4(0.5)";
    case TextureOp::AddSigned2x: return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
    case TextureOp::Subtract: return a1 + " - " + a2;
    case TextureOp::AddSmooth: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    // mix weights its second operand by the factor, so arg1 shows fully at factor 1 and arg2 at 0.
    // With arg1 = 1, arg2 = 0 and a diffuse alpha of 0.25 the result is 0.25.
    case TextureOp::BlendDiffuseAlpha: return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
    case TextureOp::BlendTextureAlpha: return "mix(" + a2 + ", " + a1 + ", " + t + ".a)";
    case TextureOp::BlendFactorAlpha: return "mix(" + a2 + ", " + a1 + ", vl_tfactor.a)";
    case TextureOp::BlendCurrentAlpha: return "mix(" + a2 + ", " + a1 + ", current.a)";
    // arg1 counts as already multiplied by the texture's alpha, so it is added whole and only arg2
    // is scaled.
    case TextureOp::BlendTextureAlphaPM: return a1 + " + " + a2 + " * (1.0 - " + t + ".a)";
    case TextureOp::ModulateAlphaAddColor: return "vec4(" + a1 + ".rgb + " + a1 + ".a * " + a2 + ".rgb, " + a1 + ".a)";
    case TextureOp::ModulateColorAddAlpha: return "vec4(" + a1 + ".rgb * " + a2 + ".rgb + " + a1 + ".aaa, " + a1 + ".a)";
    case TextureOp::ModulateInvAlphaAddColor: return "vec4((1.0 - " + a1 + ".a) * " + a2 + ".rgb + " + a1 + ".rgb, " + a1 + ".a)";
    case TextureOp::ModulateInvColorAddAlpha: return "vec4((vec3(1.0) - " + a1 + ".rgb) * " + a2 + ".rgb + " + a1 + ".aaa, " + a1 + ".a)";
    // Each channel is unpacked from 0..1 to -1..1 before the dot product. Two arguments of (0.5,
    // 0.5, 1) both unpack to (0, 0, 1) and give 1, which fills all four components.
    case TextureOp::DotProduct3: return "vec4(dot((" + a1 + ".rgb - 0.5) * 2.0, (" + a2 + ".rgb - 0.5) * 2.0))";
    case TextureOp::MultiplyAdd: return a0 + " + " + a1 + " * " + a2;
    case TextureOp::Lerp: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default: return "current";
    }
}

// Gives the condition under which a pixel is kept, in terms of the locals a and ref that
// generate_fragment_shader declares just before it.
const char* compare_expr(std::uint8_t func)
{
    switch (static_cast<Cmp>(func)) {
    case Cmp::Never: return "false";
    case Cmp::Less: return "a < ref";
    case Cmp::Equal: return "a == ref";
    case Cmp::LessEqual: return "a <= ref";
    case Cmp::Greater: return "a > ref";
    case Cmp::NotEqual: return "a != ref";
    case Cmp::GreaterEqual: return "a >= ref";
    default: return "true";
    }
}

}  // namespace

std::string generate_fragment_shader(const FixedFunctionKey& key)
{
    std::string s = fragment_interface();
    s.reserve(4096);
    s += "uniform vec4 vl_bump[8];\n"
         "uniform float vl_alpha_ref;\n";
    for (int i = 0; i < max_texture_stages; ++i) {
        if (key.stages[i].sampled != 0) s += std::string("uniform sampler2D vl_sampler").append(std::to_string(i)) + ";\n";
    }
    // current starts as the diffuse colour, so a first stage that reads current gets diffuse, and
    // temp reads as zero until a stage writes it. These registers carry values from one stage to
    // the next.
    s += "void main() {\n"
         "  vec4 diffuse = vl_color0;\n"
         "  vec4 specular = vl_color1;\n"
         "  vec4 current = diffuse;\n"
         "  vec4 temp = vec4(0.0);\n"
         "  vec2 bump = vec2(0.0);\n";
    for (int i = 0; i < max_texture_stages; ++i) {
        const StageKey& sk = key.stages[i];
        if (sk.color_op == 0) break;
        const std::string n = std::to_string(i);
        const bool bump_stage = is_bump(sk.color_op);
        if (sk.sampled != 0) {
            std::string uv = "vl_tex[" + n + "].xy";
            // With three outputs the last coordinate is z, so (2, 4, 2) looks up (1, 2); with four
            // it is w.
            if (sk.projected != 0) uv += sk.transform == 3 ? " / vl_tex[" + n + "].z" : " / vl_tex[" + n + "].w";
            // The offset is added after the projective divide, so the divide does not scale it.
            if (sk.bumped != 0) uv = "(" + uv + ") + bump";
            s += "  vec4 t" + n + " = texture(vl_sampler" + n + ", " + uv + ");\n";
        } else {
            // Only a bump stage reads a missing texture (build_key turned every other reader
            // into a pass-through); it then moves nothing.
            s += std::string("  vec4 t") + n + " = vec4(0.0, 0.0, 1.0, 1.0);\n";
        }
        // With (du, dv) = (0.5, 0.25) and a matrix of (0.1, 0, 0, 0.2) the offset is (0.05, 0.05).
        // The value stays in bump, but only a stage whose key says bumped adds it.
        if (bump_stage) {
            // (du, dv) through the stage's 2x2 matrix (m00, m01, m10, m11) moves the next
            // stage's coordinates; the colour passes on unchanged.
            s += "  bump = vec2(dot(t" + n + ".rg, vl_bump[" + n + "].xz), dot(t" + n + ".rg, vl_bump[" + n + "].yw));\n";
        } else {
            // Colour and alpha are worked out into locals before the register is written, so the
            // alpha operation still sees the current of the previous stage. Clamping here keeps
            // each stage's input within 0..1.
            s += "  vec3 c" + n + " = clamp((" + op_expr(sk.color_op, sk.color_arg, i) + ").rgb, 0.0, 1.0);\n";
        }
        const bool alpha_on = sk.alpha_op != static_cast<std::uint8_t>(TextureOp::Disable) && !is_bump(sk.alpha_op);
        if (alpha_on) {
            s += "  float a" + n + " = clamp((" + op_expr(sk.alpha_op, sk.alpha_arg, i) + ").a, 0.0, 1.0);\n";
        } else {
            s += "  float a" + n + " = current.a;\n";
        }
        if (bump_stage) {
            s += "  current.a = a" + n + ";\n";
        } else {
            // The result goes to current, or to the temporary register, leaving current as it was.
            s += std::string("  ") + (sk.result_temp != 0 ? "temp" : "current") + " = vec4(c" + n + ", a" + n + ");\n";
        }
    }
    // Added after the last stage and to the colour only, so the alpha test below sees the
    // cascade's alpha unchanged. A channel of 0.7 plus 0.5 is held at 1.
    if (key.specular_enable != 0) s += "  current.rgb = min(current.rgb + specular.rgb, vec3(1.0));\n";
    // Alpha is rounded to a whole step of 0..255 so that Equal and NotEqual can match exactly; 0.5
    // becomes floor(127.5 + 0.5) = 128. The reference must be given on the same 0..255 scale.
    if (key.alpha_func != 0) {
        s += "  float a = floor(current.a * 255.0 + 0.5);\n"
             "  float ref = vl_alpha_ref;\n"
             "  if (!(" +
             std::string(compare_expr(key.alpha_func)) + ")) discard;\n";
    }
    s += "  vl_frag_color = current;\n}\n";
    return s;
}

}  // namespace gfx::detail
