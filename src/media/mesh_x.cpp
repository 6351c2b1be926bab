// Index
//   1. Tokens: the text and binary forms turned into one stream of names, numbers and braces
//   2. Data objects: a tree of typed objects, each with its numbers and children
//   3. Meshes and frames: the objects turned into one MeshData
//   4. load_x_mesh
#include "media/mesh_x.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace media {
namespace {

// Thrown by fail at any depth of the readers and caught in load_x_mesh, so the functions between
// need no error returns. The message gets its "mesh file: " prefix there.
struct FormatError {
    std::string message;
};

[[noreturn]] void fail(std::string message) { throw FormatError{std::move(message)}; }

// --- 1. Tokens ---------------------------------------------------------------------------------

enum class TokenKind { Name, Number, Open, Close };

// A name is a view, in most cases into the file's bytes, and DataObject::type copies that view.
// The bytes must therefore outlive the tokens and the object tree.
struct Token {
    TokenKind kind;
    std::string_view name;  // Name
    double number = 0;      // Number
};

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// A hyphen can continue a name but not start one: box-1 is a single name, while -1 is a number.
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9') || c == '-'; }
// The letters e and E are here for exponents such as 1e-5. They cannot start a number, because
// text_tokens tests for a name first.
bool is_number_char(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'; }

// A single pass in which the first character picks the branch. Every branch moves i forward, so
// the loop ends on any input.
std::vector<Token> text_tokens(std::string_view text)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '<' || c == '[') {  // a GUID, or a template's restrictions or array size
            // A bracket that is not closed takes the rest of the text with it.
            const std::size_t end = text.find(c == '<' ? '>' : ']', i);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else if (c == '"') {  // strings (texture file names) are not used
            // The search starts one past the opening quote, otherwise it would find that quote
            // itself.
            const std::size_t end = text.find('"', i + 1);
            i = end == std::string_view::npos ? text.size() : end + 1;
        } else if (c == '{' || c == '}') {
            tokens.push_back({c == '{' ? TokenKind::Open : TokenKind::Close, {}, 0});
            ++i;
        } else if (is_name_start(c)) {
            const std::size_t start = i;
            while (i < text.size() && is_name_char(text[i])) ++i;
            tokens.push_back({TokenKind::Name, text.substr(start, i - start), 0});
        } else if (is_number_char(c)) {
            const std::size_t start = i;
            while (i < text.size() && is_number_char(text[i])) ++i;
            std::string_view digits = text.substr(start, i - start);
            // std::from_chars accepts a leading minus but no leading plus, so +1.5 is handed over
            // as 1.5.
            if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
            double value = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // The whole run must be used up: for 1-2 the conversion stops after the 1, and the
            // text is refused instead of being read as 1.
            if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
                fail(std::string(text.substr(start, i - start)).append(" is not a number"));
            tokens.push_back({TokenKind::Number, {}, value});
        } else {
            // Since separators vanish, 3;0,1,2;; becomes just 3 0 1 2. The counts stored among the
            // numbers are what later divides them into vertices and faces.
            ++i;  // separators ; , and white space carry no meaning here
        }
    }
    return tokens;
}

// Walks little-endian 16-bit token codes, each followed by whatever payload its code calls for,
// and gives the same kinds of token as text_tokens, so ObjectReader need not know which form the
// file had. `doubles` selects 8-byte instead of 4-byte values in float lists.
std::vector<Token> binary_tokens(std::span<const std::uint8_t> body, bool doubles)
{
    std::vector<Token> tokens;
    std::size_t at = 0;
    auto need = [&](std::uint64_t n) {
        // `at` never passes the end, so the subtraction cannot wrap; comparing at + n with the
        // size could overflow for a huge n.
        if (n > body.size() - at) fail("truncated binary token");
    };
    auto word = [&] {
        need(2);
        const auto v = static_cast<std::uint16_t>(body[at] | (body[at + 1] << 8));
        at += 2;
        return v;
    };
    auto dword = [&] {
        need(4);
        const std::uint32_t v = body[at] | (body[at + 1] << 8) | (body[at + 2] << 16) | (static_cast<std::uint32_t>(body[at + 3]) << 24);
        at += 4;
        return v;
    };
    while (at < body.size()) {
        const std::uint16_t token = word();
        switch (token) {
        case 1: {  // name
            const std::uint32_t length = dword();
            need(length);
            tokens.push_back({TokenKind::Name, std::string_view(reinterpret_cast<const char*>(body.data() + at), length), 0});
            at += length;
            break;
        }
        case 2: {  // string, then its terminator token (read as the next token)
            const std::uint32_t length = dword();
            need(length);
            at += length;
            break;
        }
        // A double holds every 32-bit integer exactly, so counts and indices survive the
        // conversion.
        case 3: tokens.push_back({TokenKind::Number, {}, static_cast<double>(dword())}); break;
        case 5:
            need(16);
            at += 16;
            break;  // GUID
        case 6: {   // integer list
            // Kept in 64 bits so that the size check cannot wrap: a count of 0x40000000 times 4
            // would be 0 in 32 bits and pass.
            const std::uint64_t count = dword();
            need(count * 4);
            for (std::uint64_t k = 0; k < count; ++k) tokens.push_back({TokenKind::Number, {}, static_cast<double>(dword())});
            break;
        }
        case 7: {  // float list
            const std::uint64_t count = dword();
            // Checked for the whole list at once, so the copies below need no check of their own
            // and a false count is refused before any token is stored.
            need(count * (doubles ? 8 : 4));
            for (std::uint64_t k = 0; k < count; ++k) {
                double value = 0;
                if (doubles) {
                    // Copied bytewise because a value can start at any offset in the body, aligned
                    // or not.
                    std::memcpy(&value, body.data() + at, 8);
                    at += 8;
                } else {
                    float f = 0;
                    std::memcpy(&f, body.data() + at, 4);
                    at += 4;
                    value = f;
                }
                if (!std::isfinite(value)) fail("a number that is not finite");
                tokens.push_back({TokenKind::Number, {}, value});
            }
            break;
        }
        case 10: tokens.push_back({TokenKind::Open, {}, 0}); break;
        case 11: tokens.push_back({TokenKind::Close, {}, 0}); break;
        // The keyword has a code of its own in the binary form. Turning it into the name lets
        // ObjectReader skip templates the same way for both forms.
        case 31: tokens.push_back({TokenKind::Name, "template", 0}); break;
        // An unknown code has to end the read: the length of its payload is unknown, so there is
        // no way to find the next token.
        default:
            // Punctuation (12 to 20) and the type keywords of template declarations (40 to 53).
            if (!((token >= 12 && token <= 20) || (token >= 40 && token <= 53))) fail("unknown binary token " + std::to_string(token));
            break;
        }
    }
    return tokens;
}

// --- 2. Data objects -------------------------------------------------------------------------

constexpr int max_depth = 64;

// An object's own numbers are gathered in file order into one flat list, with nested objects kept
// apart, so a child placed between two numbers does not disturb the sequence NumberCursor reads.
struct DataObject {
    std::string_view type;
    std::vector<double> numbers;
    std::vector<DataObject> children;
};

// A recursive descent over the tokens with one shared position, at_. It keeps a reference to the
// token vector, which must outlive the reader.
class ObjectReader {
public:
    explicit ObjectReader(const std::vector<Token>& tokens) : tokens_(tokens) {}

    std::vector<DataObject> read_all()
    {
        std::vector<DataObject> objects;
        while (at_ < tokens_.size()) {
            if (tokens_[at_].kind != TokenKind::Name) fail("expected a data object");
            if (auto object = read_object(0)) objects.push_back(std::move(*object));
        }
        return objects;
    }

private:
    // NAME [NAME] { body }. Templates come back empty (nullopt).
    std::optional<DataObject> read_object(int depth)
    {
        // Bounds the recursion, so deeply nested input ends in an error and not in an exhausted
        // stack. Top-level objects have depth 0; depth 64 is still read and 65 is refused.
        if (depth > max_depth) fail("data objects nested too deeply");
        DataObject object;
        // Both callers have already seen that the current token is a name.
        object.type = tokens_[at_++].name;
        // Covers both Mesh { and Frame Hip {; the object's own name is not kept.
        if (at_ < tokens_.size() && tokens_[at_].kind == TokenKind::Name) ++at_;  // the object's own name
        if (at_ >= tokens_.size() || tokens_[at_].kind != TokenKind::Open) fail("expected '{' after " + std::string(object.type));
        ++at_;
        const bool skip = object.type == "template";
        // A name inside the body starts a child only if '{' follows at once or after one more
        // name. Any other name is stepped over, and inside a template all of them are.
        while (true) {
            if (at_ >= tokens_.size()) fail("file ends inside " + std::string(object.type));
            const Token& token = tokens_[at_];
            if (token.kind == TokenKind::Close) {
                ++at_;
                break;
            }
            if (token.kind == TokenKind::Number) {
                if (!skip) object.numbers.push_back(token.number);
                ++at_;
            } else if (token.kind == TokenKind::Open) {  // a reference: { Name } or { }
                // The reference is not resolved, so an object named this way adds nothing at this
                // place.
                skip_braces(depth + 1);
            } else if (at_ + 1 < tokens_.size() &&
                       (tokens_[at_ + 1].kind == TokenKind::Open || (tokens_[at_ + 1].kind == TokenKind::Name && at_ + 2 < tokens_.size() &&
                                                                     tokens_[at_ + 2].kind == TokenKind::Open)) &&
                       !skip) {
                if (auto child = read_object(depth + 1)) object.children.push_back(std::move(*child));
            } else {
                ++at_;  // words of a template declaration
            }
        }
        if (skip) return std::nullopt;
        return object;
    }

    // Starts on '{' and ends just after its matching '}', calling itself for inner pairs. The
    // depth carries on from the object around it, so both kinds of nesting share one limit.
    void skip_braces(int depth)
    {
        if (depth > max_depth) fail("data objects nested too deeply");
        ++at_;
        while (at_ < tokens_.size() && tokens_[at_].kind != TokenKind::Close) {
            if (tokens_[at_].kind == TokenKind::Open)
                skip_braces(depth + 1);
            else
                ++at_;
        }
        if (at_ >= tokens_.size()) fail("unclosed reference");
        ++at_;
    }

    const std::vector<Token>& tokens_;
    std::size_t at_ = 0;
};

// --- 3. Meshes and frames --------------------------------------------------------------------

using Matrix4 = std::array<double, 16>;  // row vectors: p' = p x M, translation in 12..14

Matrix4 identity4() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// With row vectors, the product a x b applies a first and then b.
Matrix4 multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
    return r;
}

// Reads numbers front to back, refusing any count that the numbers left cannot hold.
class NumberCursor {
public:
    explicit NumberCursor(const std::vector<double>& numbers) : numbers_(numbers) {}
    // at_ never exceeds the size, so this cannot wrap below zero.
    [[nodiscard]] std::size_t left() const { return numbers_.size() - at_; }
    double next()
    {
        if (at_ >= numbers_.size()) fail("mesh data ends early");
        return numbers_[at_++];
    }
    // Reads a count of items that take at least per_item numbers each. With 10 numbers left and
    // per_item 3, a count of 3 passes and 4 is refused, as it needs 12. Callers can size their
    // vectors by the result, since the file really holds that much data.
    std::uint32_t count(std::size_t per_item, const char* what)
    {
        const double value = next();
        if (value < 0 || value != std::floor(value) || value > 65535.0 * 65535.0 ||
            value * static_cast<double>(per_item) > static_cast<double>(left()))
            fail(std::string("impossible ") + what + " count");
        // The largest value let through, 65535 x 65535 = 4294836225, still fits in 32 bits.
        return static_cast<std::uint32_t>(value);
    }
    // The limit is exclusive, so a limit of 0 refuses every index.
    std::uint32_t index(std::uint32_t limit, const char* what)
    {
        const double value = next();
        if (value < 0 || value != std::floor(value) || value >= limit) fail(std::string(what) + " index out of range");
        return static_cast<std::uint32_t>(value);
    }

private:
    const std::vector<double>& numbers_;
    std::size_t at_ = 0;
};

// Identifies an output vertex: corners of one mesh that agree in both indices share a vertex.
struct Corner {
    std::uint32_t position;
    std::uint32_t normal;  // 0 when the mesh has no normals
};

// Collects all meshes of a file into one vertex list and one index list, so the vertex and face
// limits apply to their sum. Call add_children on the root, then finish.
class MeshBuilder {
public:
    // The mesh's numbers are laid out as the vertex count, the positions, the face count, then for
    // each face its corner count and position indices. Normals and texture coordinates come from
    // child objects.
    void add_mesh(const DataObject& mesh, const Matrix4& world)
    {
        NumberCursor numbers(mesh.numbers);
        const std::uint32_t position_count = numbers.count(3, "vertex");
        std::vector<std::array<double, 3>> positions(position_count);
        for (auto& p : positions)
            for (double& c : p) c = numbers.next();
        // One number per face is the least possible, since each face begins with its corner count.
        const std::uint32_t face_count = numbers.count(1, "face");
        std::vector<std::vector<std::uint32_t>> faces(face_count);
        for (auto& face : faces) {
            const std::uint32_t corners = numbers.count(1, "face corner");
            for (std::uint32_t k = 0; k < corners; ++k) face.push_back(numbers.index(position_count, "vertex"));
        }
        const DataObject* normals = child(mesh, "MeshNormals");
        const DataObject* coords = child(mesh, "MeshTextureCoords");

        // Normal index per face corner: only for splitting vertices, the normals are recomputed.
        std::vector<std::vector<std::uint32_t>> normal_faces;
        if (normals) normal_faces = normal_indices(*normals, faces);
        std::vector<std::array<float, 2>> uv(position_count, {0.0f, 0.0f});
        if (coords) {
            NumberCursor c(coords->numbers);
            // There is one coordinate per position, so texture coordinates never cause a vertex to
            // be split.
            if (c.count(2, "texture coordinate") != position_count) fail("texture coordinates do not match the vertices");
            for (auto& t : uv) {
                t[0] = static_cast<float>(c.next());
                t[1] = static_cast<float>(c.next());
            }
        }
        // Made anew for each mesh, because position and normal indices count from 0 in each. A
        // cube with 8 positions and 6 face normals gives 24 vertices: every position meets 3
        // faces, each with another normal.
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint16_t> vertex_of;
        auto vertex = [&](Corner corner) {
            const auto key = std::make_pair(corner.position, corner.normal);
            if (const auto found = vertex_of.find(key); found != vertex_of.end()) return found->second;
            // Tested only when a new vertex is needed. It also keeps the index below at 65534 or
            // less, so the narrowing to 16 bits loses nothing.
            if (vertices_.size() >= max_mesh_vertices) fail("mesh has more than " + std::to_string(max_mesh_vertices) + " vertices");
            const auto& p = positions[corner.position];
            MeshVertex v;
            // The position is taken with w = 1, which brings in the translation; the matrix's
            // fourth column is not used.
            v.x = static_cast<float>(p[0] * world[0] + p[1] * world[4] + p[2] * world[8] + world[12]);
            v.y = static_cast<float>(p[0] * world[1] + p[1] * world[5] + p[2] * world[9] + world[13]);
            v.z = static_cast<float>(p[0] * world[2] + p[1] * world[6] + p[2] * world[10] + world[14]);
            v.u = uv[corner.position][0];
            v.v = uv[corner.position][1];
            const auto index = static_cast<std::uint16_t>(vertices_.size());
            vertices_.push_back(v);
            vertex_of.emplace(key, index);
            return index;
        };
        for (std::uint32_t f = 0; f < face_count; ++f) {
            const auto& face = faces[f];
            // normal_indices has checked that its lists have the same shape as the faces, so
            // [f][k] is in range here.
            auto corner = [&](std::size_t k) { return Corner{face[k], normal_faces.empty() ? 0 : normal_faces[f][k]}; };
            // A quad 0 1 2 3 gives 0 1 2 and 0 2 3, keeping the winding. Faces with fewer than
            // three corners give nothing, and writing k + 1 < size avoids the wrap that size - 1
            // would have for an empty face.
            for (std::size_t k = 1; k + 1 < face.size(); ++k) {  // a fan around the first corner
                if (indices_.size() / 3 >= max_mesh_faces) fail("mesh has more than " + std::to_string(max_mesh_faces) + " faces");
                for (const std::size_t c : {std::size_t{0}, k, k + 1}) indices_.push_back(vertex(corner(c)));
            }
        }
    }

    void add_frame(const DataObject& frame, const Matrix4& parent, int depth)
    {
        Matrix4 local = identity4();
        // A frame without a matrix keeps the identity and so sits where its parent does.
        if (const DataObject* m = child(frame, "FrameTransformMatrix")) {
            if (m->numbers.size() < 16) fail("frame matrix has fewer than 16 numbers");
            std::copy_n(m->numbers.begin(), 16, local.begin());
        }
        const Matrix4 world = multiply(local, parent);  // the frame's own transform first
        add_children(frame, world, depth + 1);
    }

    // Visits the children in file order and ignores types other than Mesh and Frame. Together with
    // add_frame it walks the whole frame tree, passing the accumulated transform down.
    void add_children(const DataObject& object, const Matrix4& world, int depth)
    {
        if (depth > max_depth) fail("frames nested too deeply");
        for (const DataObject& c : object.children) {
            if (c.type == "Mesh")
                add_mesh(c, world);
            else if (c.type == "Frame")
                add_frame(c, world, depth);
        }
    }

    // Moves the lists out, so it is meant to be called once, after everything has been added.
    MeshData finish()
    {
        MeshData data;
        data.vertices = std::move(vertices_);
        data.indices = std::move(indices_);
        return data;
    }

private:
    // Gives the first child of that type, or null. The pointer refers into the object tree and is
    // good only while the tree exists.
    static const DataObject* child(const DataObject& object, std::string_view type)
    {
        for (const DataObject& c : object.children)
            if (c.type == type) return &c;
        return nullptr;
    }

    // Gives one normal index per face corner, in the same layout as `faces`. Any difference in
    // face or corner counts fails the load, because add_mesh uses the same f and k for both.
    static std::vector<std::vector<std::uint32_t>> normal_indices(const DataObject& normals,
                                                                  const std::vector<std::vector<std::uint32_t>>& faces)
    {
        NumberCursor n(normals.numbers);
        const std::uint32_t normal_count = n.count(3, "normal");
        // The vectors are only stepped over, to reach the face list behind them.
        for (std::uint32_t i = 0; i < normal_count * 3; ++i) n.next();
        if (n.count(1, "normal face") != faces.size()) fail("normal faces do not match the faces");
        std::vector<std::vector<std::uint32_t>> out(faces.size());
        for (std::size_t f = 0; f < faces.size(); ++f) {
            if (n.count(1, "normal face corner") != faces[f].size()) fail("normal face corners do not match the face");
            for (std::size_t k = 0; k < faces[f].size(); ++k) out[f].push_back(n.index(normal_count, "normal"));
        }
        return out;
    }

    std::vector<MeshVertex> vertices_;
    std::vector<std::uint16_t> indices_;
};

}  // namespace

// --- 4. load_x_mesh -----------------------------------------------------------------------------

std::optional<LoadedMesh> load_x_mesh(std::span<const std::uint8_t> bytes, std::string& error)
{
    // The header is 16 bytes: the magic at 0, the format at 8 and the float size at 12. The length
    // test comes first because the views below read up to byte 16.
    if (bytes.size() < 16 || std::memcmp(bytes.data(), "xof ", 4) != 0) {
        error = "not a .x file";
        return std::nullopt;
    }
    const std::string_view format(reinterpret_cast<const char*>(bytes.data()) + 8, 4);
    const std::string_view float_bits(reinterpret_cast<const char*>(bytes.data()) + 12, 4);
    try {
        std::vector<Token> tokens;
        if (format == "txt ")
            tokens = text_tokens(std::string_view(reinterpret_cast<const char*>(bytes.data()) + 16, bytes.size() - 16));
        else if (format == "bin ")
            tokens = binary_tokens(bytes.subspan(16), float_bits == "0064");
        else
            fail("compressed .x files are not supported");
        MeshBuilder builder;
        // An untyped object around the top-level ones, so that add_children can treat them like
        // the children of a frame.
        DataObject root;
        root.children = ObjectReader(tokens).read_all();
        builder.add_children(root, identity4(), 0);
        LoadedMesh result;
        result.data = builder.finish();
        // Reached with no indices by a file that has only frames, or whose faces all have fewer
        // than three corners.
        if (result.data.indices.empty()) fail("mesh file holds no triangles");
        // Works on the split vertices, so corners the file gave different normals keep separate
        // sums and the edge stays hard.
        compute_normals(result.data);
        optimize_for_vertex_cache(result.data);
        // Computed last because the step before drops unused vertices, which would otherwise shift
        // the centre and could enlarge the radius.
        result.bounds = compute_bounding_sphere(result.data);
        return result;
    } catch (const FormatError& e) {
        error = "mesh file: " + e.message;
    } catch (const std::bad_alloc&) {
        error = "mesh file: out of memory";
    }
    return std::nullopt;
}

}  // namespace media
