/*
 * Turns a list of vertex elements into the attribute settings GL needs, plus a summary for the
 * fixed-function stage. For each element, describe looks up the GL format by data type and the
 * attribute location by usage, then gathers the attributes, the equivalent vertex format and the
 * bytes read. The constructor takes those results as given and only derives the location mask, so
 * describe has to succeed first.
 */
#include "gfx/vertex_declaration.h"

#include <epoxy/gl.h>

#include <array>

namespace gfx {

namespace {

struct TypeInfo {
    int size;
    GLenum gl_type;
    bool normalized;
    std::uint32_t bytes;
};

// How GL reads each declaration type; 0 components for types GL has no equivalent of.
// UDEC3 and DEC3N (10:10:10 packing) read as GL's 2:10:10:10 formats take their first three
// components from the same bits.
TypeInfo type_info(DeclType type)
{
    switch (type) {
    case DeclType::Float1: return {1, GL_FLOAT, false, 4};
    case DeclType::Float2: return {2, GL_FLOAT, false, 8};
    case DeclType::Float3: return {3, GL_FLOAT, false, 12};
    case DeclType::Float4: return {4, GL_FLOAT, false, 16};
    // GL_BGRA stands in the size field: GL then reads four bytes stored as blue, green, red,
    // alpha, and accepts this only with normalized set.
    case DeclType::D3DColor: return {GL_BGRA, GL_UNSIGNED_BYTE, true, 4};
    case DeclType::UByte4: return {4, GL_UNSIGNED_BYTE, false, 4};
    case DeclType::Short2: return {2, GL_SHORT, false, 4};
    case DeclType::Short4: return {4, GL_SHORT, false, 8};
    case DeclType::UByte4N: return {4, GL_UNSIGNED_BYTE, true, 4};
    case DeclType::Short2N: return {2, GL_SHORT, true, 4};
    case DeclType::Short4N: return {4, GL_SHORT, true, 8};
    case DeclType::UShort2N: return {2, GL_UNSIGNED_SHORT, true, 4};
    case DeclType::UShort4N: return {4, GL_UNSIGNED_SHORT, true, 8};
    case DeclType::UDec3: return {3, GL_UNSIGNED_INT_2_10_10_10_REV, false, 4};
    case DeclType::Dec3N: return {3, GL_INT_2_10_10_10_REV, true, 4};
    case DeclType::Float16x2: return {2, GL_HALF_FLOAT, false, 4};
    case DeclType::Float16x4: return {4, GL_HALF_FLOAT, false, 8};
    default: return {0, 0, false, 0};
    }
}

}  // namespace

int vertex_attribute_location(DeclUsage usage, std::uint32_t usage_index)
{
    // The fixed-function stage reads position at 0, normal at 1, colours at 3 and 4 and
    // coordinate sets from 5; the remaining slots take the other inputs shaders commonly read.
    switch (usage) {
    case DeclUsage::Position:
    // Both position kinds share location 0, so describe refuses a list that holds the two
    // together.
    case DeclUsage::PositionT: return usage_index == 0 ? 0 : -1;
    case DeclUsage::Normal: return usage_index == 0 ? 1 : -1;
    case DeclUsage::PSize: return usage_index == 0 ? 2 : -1;
    case DeclUsage::VertexColor: return usage_index < 2 ? 3 + static_cast<int>(usage_index) : -1;
    // Sets 0 to 7 fill locations 5 to 12, just below the blend weights at 13.
    case DeclUsage::TexCoord: return usage_index < 8 ? 5 + static_cast<int>(usage_index) : -1;
    case DeclUsage::BlendWeight: return usage_index == 0 ? 13 : -1;
    case DeclUsage::BlendIndices: return usage_index == 0 ? 14 : -1;
    case DeclUsage::Tangent: return usage_index == 0 ? 15 : -1;
    default: return -1;
    }
}

bool VertexDeclaration::describe(std::span<const VertexElement> elements, std::vector<Attribute>& out, std::uint32_t& fvf_equivalent,
                                 std::uint32_t& bytes_read)
{
    out.clear();
    fvf_equivalent = 0;
    bytes_read = 0;
    std::uint32_t taken = 0;
    std::uint32_t sets = 0;
    for (const VertexElement& e : elements) {
        // Tested before the checks below, which would refuse the marker for its stream and type. A
        // list without a marker ends with the span.
        if (e.stream == decl_end.stream && e.type == decl_end.type) break;
        const TypeInfo info = type_info(static_cast<DeclType>(e.type));
        if (e.stream != 0 || e.method != 0 || info.size == 0 || e.usage > static_cast<std::uint8_t>(DeclUsage::Sample)) {
            out.clear();
            return false;
        }
        // An input no stage of ours reads (fog, depth, binormal, ...) takes no attribute.
        const int location = vertex_attribute_location(static_cast<DeclUsage>(e.usage), e.usage_index);
        // Skipped elements count neither as duplicates nor towards bytes_read or the format, and
        // the shifts below never see -1.
        if (location < 0) continue;
        if (((taken >> location) & 1u) != 0) {
            out.clear();
            return false;
        }
        taken |= 1u << location;
        out.push_back({location, e.offset, info.size, info.gl_type, info.normalized});
        // A maximum, since elements may come in any order: a Float3 at 0 and a D3DColor at 12 give
        // 16.
        bytes_read = std::max<std::uint32_t>(bytes_read, e.offset + info.bytes);
        const auto usage = static_cast<DeclUsage>(e.usage);
        // GL_BGRA is an enum value, far outside the size_code table indexed below.
        const int components = info.size == GL_BGRA ? 4 : info.size;
        switch (usage) {
        case DeclUsage::Position: fvf_equivalent |= fvf::xyz; break;
        case DeclUsage::PositionT: fvf_equivalent |= fvf::xyzrhw; break;
        case DeclUsage::Normal: fvf_equivalent |= fvf::normal; break;
        case DeclUsage::VertexColor: fvf_equivalent |= e.usage_index == 0 ? fvf::diffuse : fvf::specular; break;
        case DeclUsage::TexCoord: {
            // Two-bit size codes of the flexible vertex format, indexed by component count; two
            // components are code 0.
            static constexpr std::uint32_t size_code[5] = {0, 3, 0, 1, 2};
            // Highest index plus one, not a count: set 2 alone gives 3.
            sets = std::max(sets, e.usage_index + 1u);
            // Three components in set 1 give 1 << 18. Index 7 shifts by 30, the last pair of bits.
            fvf_equivalent |= size_code[components] << (16 + 2 * e.usage_index);
            break;
        }
        default: break;
        }
    }
    fvf_equivalent |= sets << fvf::tex_count_shift;
    return true;
}

VertexDeclaration::VertexDeclaration(detail::DeviceCore& core, std::vector<VertexElement> elements, std::vector<Attribute> attributes,
                                     std::uint32_t fvf_equivalent, std::uint32_t bytes_read)
    : Resource(core, Pool::Managed, 0, false),
      elements_(std::move(elements)),
      attributes_(std::move(attributes)),
      fvf_equivalent_(fvf_equivalent),
      bytes_read_(bytes_read)
{
    // Shifts stay within 0 to 15 for attributes built by describe.
    for (const Attribute& a : attributes_) location_mask_ |= 1u << a.location;
}

}  // namespace gfx
