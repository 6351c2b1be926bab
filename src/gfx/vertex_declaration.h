// gfx/vertex_declaration.h: vertex declarations, the Direct3D 9 description of vertex layouts.
//
// A declaration lists where each vertex input lies in the stream (offset, data type) and what
// it means (usage and usage index), in D3DVERTEXELEMENT9 numbers. Each (usage, usage index)
// pair has one fixed GL attribute location, shared by the fixed-function vertex stage and by
// translated vertex shaders, so a declaration binds the same way whichever stage reads it.
// For the fixed-function stage a declaration also answers the flexible vertex format it
// stands for (position kind, normal, colours, coordinate sets and their sizes).
//
// Only stream 0 is drawn (the device has one stream); elements of other streams are refused
// at creation, as are unknown types and usages and two elements for one location. Inputs that
// have no location (fog, depth, binormal, second positions, ...) are accepted and not fed.
//
// Depends on gfx/resource.h. Threading: the device's thread.
#pragma once

#include "gfx/resource.h"

#include <cstdint>
#include <span>
#include <vector>

namespace gfx {

// D3DDECLTYPE values.
enum class DeclType : std::uint8_t {
    Float1 = 0,
    Float2 = 1,
    Float3 = 2,
    Float4 = 3,
    D3DColor = 4,  // 0xAARRGGBB word, read as (r, g, b, a) in 0..1
    UByte4 = 5,
    Short2 = 6,
    Short4 = 7,
    UByte4N = 8,
    Short2N = 9,
    Short4N = 10,
    UShort2N = 11,
    UShort4N = 12,
    UDec3 = 13,
    Dec3N = 14,
    Float16x2 = 15,
    Float16x4 = 16,
    Unused = 17,  // the end marker's type
};

// D3DDECLUSAGE values.
enum class DeclUsage : std::uint8_t {
    Position = 0,
    BlendWeight = 1,
    BlendIndices = 2,
    Normal = 3,
    PSize = 4,
    TexCoord = 5,
    Tangent = 6,
    Binormal = 7,
    TessFactor = 8,
    PositionT = 9,     // pre-transformed position, in pixels
    VertexColor = 10,  // D3DDECLUSAGE_COLOR
    Fog = 11,
    Depth = 12,
    Sample = 13,
};

// D3DVERTEXELEMENT9. The list given to create_vertex_declaration may end with the end marker
// (stream 0xFF, type Unused), which is not an element.
struct VertexElement {
    std::uint16_t stream = 0;
    std::uint16_t offset = 0;  // bytes from the start of the vertex
    std::uint8_t type = 0;     // DeclType
    std::uint8_t method = 0;   // D3DDECLMETHOD; only the default (0) is drawn
    std::uint8_t usage = 0;    // DeclUsage
    std::uint8_t usage_index = 0;
};

inline constexpr VertexElement decl_end{0xFF, 0, static_cast<std::uint8_t>(DeclType::Unused), 0, 0, 0};

// GL attribute locations of the inputs; -1 for a pair without one.
[[nodiscard]] int vertex_attribute_location(DeclUsage usage, std::uint32_t usage_index);
inline constexpr int vertex_attribute_count = 16;

class VertexDeclaration final : public Resource {
public:
    // How a GL attribute reads one element.
    struct Attribute {
        int location = 0;
        std::uint32_t offset = 0;
        int size = 4;  // components (GL_BGRA for colours)
        unsigned gl_type = 0;
        bool normalized = false;
    };

    // Checks and takes the elements (up to the end marker); false for a list that cannot be
    // drawn, with `out` left empty.
    [[nodiscard]] static bool describe(std::span<const VertexElement> elements, std::vector<Attribute>& out, std::uint32_t& fvf_equivalent,
                                       std::uint32_t& bytes_read);

    VertexDeclaration(detail::DeviceCore& core, std::vector<VertexElement> elements, std::vector<Attribute> attributes,
                      std::uint32_t fvf_equivalent, std::uint32_t bytes_read);

    [[nodiscard]] const std::vector<VertexElement>& elements() const { return elements_; }
    [[nodiscard]] const std::vector<Attribute>& attributes() const { return attributes_; }
    // The flexible vertex format the fixed-function stage sees (position, normal, diffuse,
    // specular, coordinate sets and sizes); it says nothing about offsets.
    [[nodiscard]] std::uint32_t fvf_equivalent() const { return fvf_equivalent_; }
    // Bytes of each vertex that GL reads: the end of the furthest element.
    [[nodiscard]] std::uint32_t bytes_read() const { return bytes_read_; }
    // Bit i: location i is fed from the stream.
    [[nodiscard]] std::uint32_t location_mask() const { return location_mask_; }

private:
    void release_gl() noexcept override {}

    std::vector<VertexElement> elements_;
    std::vector<Attribute> attributes_;
    std::uint32_t fvf_equivalent_ = 0;
    std::uint32_t bytes_read_ = 0;
    std::uint32_t location_mask_ = 0;
};

}  // namespace gfx
