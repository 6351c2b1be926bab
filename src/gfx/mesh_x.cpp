// Index
//   1. Token scan: refuses counts that cannot fit in the file, before assimp allocates for them
//   2. Conversion of assimp's scene into one MeshData
//   3. load_x_mesh
#include "gfx/mesh_x.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace gfx {
namespace {

// --- 1. Token scan ---------------------------------------------------------------------------
// In a .x file every array is preceded by its element count, and assimp sizes its arrays from
// that count before reading an element. A real count can never exceed the number of bytes in
// the file (each element takes at least one), and no other integer of mesh data can either
// (indices stay below a count). Animation times, tick rates and effect parameters are free
// integers, so their data objects are not checked.

constexpr std::array<std::string_view, 6> free_integer_objects{
    "AnimationKey", "AnimTicksPerSecond", "AnimationOptions", "EffectParamDWord", "EffectParamFloats", "EffectInstance"};

// Tracks the open data objects and whether the scan is inside one whose integers are free.
// free_depth_ counts the stack entries found in free_integer_objects, so anything nested in such
// an object is exempt too. The entries are views into the file's bytes, which must outlive the
// stack.
class ScopeStack {
public:
    void open(std::string_view type)
    {
        stack_.push_back(type);
        if (std::find(free_integer_objects.begin(), free_integer_objects.end(), type) != free_integer_objects.end())
            ++free_depth_;
    }
    bool close()
    {
        if (stack_.empty()) return false;
        if (std::find(free_integer_objects.begin(), free_integer_objects.end(), stack_.back()) != free_integer_objects.end())
            --free_depth_;
        stack_.pop_back();
        return true;
    }
    [[nodiscard]] bool checking() const { return free_depth_ == 0; }
    [[nodiscard]] std::size_t depth() const { return stack_.size(); }

private:
    std::vector<std::string_view> stack_;
    int free_depth_ = 0;
};

// Limits both scanners and also collect, which recurses over the node tree.
constexpr std::size_t max_nesting = 256;  // assimp parses nested objects recursively

bool is_ident_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Walks the text once and tests plain integers against limit. Comments, GUIDs and strings are
// skipped, so digits and braces inside them do not count. On failure it sets error and returns
// false.
bool scan_text(std::string_view text, std::uint64_t limit, std::string& error)
{
    ScopeStack scopes;
    std::string_view statement_type;  // first identifier since the last ; { or }
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '<') {  // a GUID
            while (i < text.size() && text[i] != '>') ++i;
            ++i;
        } else if (c == '"') {
            ++i;
            while (i < text.size() && text[i] != '"') ++i;
            ++i;
        } else if (is_ident_start(c)) {
            const std::size_t start = i;
            while (i < text.size() && is_ident_char(text[i])) ++i;
            // Only the first word counts: in "Mesh Cube {" the type is Mesh, and the object's own
            // name is ignored.
            if (statement_type.empty()) statement_type = text.substr(start, i - start);
        } else if (is_digit(c) || ((c == '-' || c == '+' || c == '.') && i + 1 < text.size() && is_digit(text[i + 1]))) {
            bool integer = c != '.';
            std::uint64_t value = is_digit(c) ? static_cast<std::uint64_t>(c - '0') : 0;
            ++i;
            while (i < text.size() && (is_digit(text[i]) || text[i] == '.' || text[i] == 'e' || text[i] == 'E' ||
                                       ((text[i] == '-' || text[i] == '+') && (text[i - 1] == 'e' || text[i - 1] == 'E')))) {
                // Capping at limit + 1 keeps long runs of digits from overflowing while they still
                // compare as too large. With a limit of 1000, 99999 goes 9, 99, 999, 1001, 1001.
                if (is_digit(text[i]) && integer) value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(text[i] - '0'), limit + 1);
                else if (!is_digit(text[i])) integer = false;
                ++i;
            }
            // Numbers with a minus sign, a point or an exponent are not tested, since counts are
            // written as plain integers.
            if (integer && c != '-' && value > limit && scopes.checking()) {
                error = "mesh file declares a count of " + std::to_string(value) + " in a file of " +
                        std::to_string(text.size()) + " bytes";
                return false;
            }
        } else {
            if (c == '{') {
                // A reference such as { Name } opens an object with an empty type, as no word
                // precedes the brace; it still has to be closed.
                scopes.open(statement_type);
                if (scopes.depth() > max_nesting) {
                    error = "mesh file nests data objects too deeply";
                    return false;
                }
            }
            if (c == '}' && !scopes.close()) {
                error = "mesh file closes a data object it never opened";
                return false;
            }
            // Forgetting the type makes the next word start a new statement. A comma does not end
            // one.
            if (c == '{' || c == '}' || c == ';') statement_type = {};
            ++i;
        }
    }
    if (scopes.depth() != 0) {
        error = "mesh file ends inside a data object";  // assimp leaks what it built when a file ends early
        return false;
    }
    return true;
}

enum BinaryToken : std::uint16_t {
    token_name = 1, token_string = 2, token_integer = 3, token_guid = 5, token_integer_list = 6, token_float_list = 7,
    token_open_brace = 10, token_close_brace = 11, token_semicolon = 20, token_template = 31,
};

// Applies the same rules to the binary form, a run of 16-bit tokens, some followed by a payload.
// Each payload must be consumed exactly, or its bytes would be taken for tokens.
bool scan_binary(std::span<const std::uint8_t> body, std::size_t float_size, std::uint64_t limit, std::string& error)
{
    ScopeStack scopes;
    std::string_view statement_type;
    std::size_t at = 0;
    // word and dword read without checking, so their callers first compare left() with what they
    // need. That also keeps at from passing the end, where this subtraction would wrap.
    auto left = [&] { return body.size() - at; };
    auto word = [&] { const auto v = static_cast<std::uint16_t>(body[at] | (body[at + 1] << 8)); at += 2; return v; };
    auto dword = [&] {
        const std::uint32_t v = body[at] | (body[at + 1] << 8) | (body[at + 2] << 16) | (static_cast<std::uint32_t>(body[at + 3]) << 24);
        at += 4;
        return v;
    };
    auto refuse = [&](const std::string& why) { error = "mesh file: " + why; return false; };
    while (left() >= 2) {
        const std::uint16_t token = word();
        switch (token) {
        case token_name:
        case token_string: {
            if (left() < 4) return refuse("truncated name");
            const std::uint32_t length = dword();
            if (length > left()) return refuse("name runs past the end of the file");
            if (token == token_name && statement_type.empty())
                statement_type = std::string_view(reinterpret_cast<const char*>(body.data() + at), length);
            at += length;
            break;
        }
        case token_integer: {
            if (left() < 4) return refuse("truncated integer");
            // dword() must stay the first operand: it moves past the value even where checking is
            // off.
            if (dword() > limit && scopes.checking()) return refuse("a count larger than the file");
            break;
        }
        case token_guid:
            if (left() < 16) return refuse("truncated GUID");
            at += 16;
            break;
        case token_integer_list:
        case token_float_list: {
            if (left() < 4) return refuse("truncated list");
            // Held in 64 bits so that the multiplication below cannot overflow; the largest 32-bit
            // count times 8 still fits.
            const std::uint64_t count = dword();
            const std::uint64_t size = count * (token == token_integer_list ? 4 : float_size);
            if (size > left()) return refuse("a list longer than the file");
            // The size test above already covers the reads in this loop. Lists that need no check
            // are stepped over whole.
            if (token == token_integer_list && scopes.checking()) {
                for (std::uint64_t k = 0; k < count; ++k)
                    if (dword() > limit) return refuse("a count larger than the file");
            } else {
                at += static_cast<std::size_t>(size);
            }
            break;
        }
        case token_open_brace:
            scopes.open(statement_type);
            statement_type = {};
            if (scopes.depth() > max_nesting) return refuse("data objects nested too deeply");
            break;
        case token_close_brace:
            if (!scopes.close()) return refuse("closes a data object it never opened");
            statement_type = {};
            break;
        case token_semicolon:
            statement_type = {};
            break;
        // The accepted tokens are treated as having no payload, so the scan just moves on. Any
        // other is refused because its length is not known and the next token could not be found.
        default:
            // Punctuation (12 to 19) and the keywords of template declarations (31, 40 to 53).
            if (!((token >= 12 && token <= 19) || token == token_template || (token >= 40 && token <= 53)))
                return refuse("unknown binary token " + std::to_string(token));
            break;
        }
    }
    // A truncated file is refused here: assimp leaks what it built when a file ends early.
    if (left() != 0) return refuse("truncated token");
    if (scopes.depth() != 0) return refuse("ends inside a data object");
    return true;
}

// Reads the 16-byte header (magic in bytes 0 to 3, format in 8 to 11, float width in 12 to 15) and
// picks the scanner. The limit for counts is the size of the whole file, header included.
bool scan_x_file(std::span<const std::uint8_t> bytes, std::string& error)
{
    if (bytes.size() < 16 || std::memcmp(bytes.data(), "xof ", 4) != 0) {
        error = "not a .x file";
        return false;
    }
    const std::string_view format(reinterpret_cast<const char*>(bytes.data()) + 8, 4);
    const std::string_view float_bits(reinterpret_cast<const char*>(bytes.data()) + 12, 4);
    const std::uint64_t limit = bytes.size();
    if (format == "txt ")
        return scan_text(std::string_view(reinterpret_cast<const char*>(bytes.data()) + 16, bytes.size() - 16), limit, error);
    if (format == "bin ") return scan_binary(bytes.subspan(16), float_bits == "0064" ? 8 : 4, limit, error);
    error = "compressed .x files are not supported";
    return false;
}

// --- 2. Conversion ---------------------------------------------------------------------------

struct Part {
    // Borrowed from the aiScene, so a Part must not be used once the importer that owns the scene
    // is gone.
    const aiMesh* mesh;
    aiMatrix4x4 transform;
};

// Visits the node tree depth first and lists each mesh with its transform to the root. A mesh used
// by two nodes yields two parts, and so two copies of its vertices in the output. Nodes more than
// max_nesting levels down and mesh indices out of range are skipped without an error.
void collect(const aiScene& scene, const aiNode& node, const aiMatrix4x4& parent, std::vector<Part>& parts, int depth)
{
    if (depth > static_cast<int>(max_nesting)) return;
    // The parent stands on the left because assimp's matrices act on column vectors: the node's
    // own transform is applied first.
    const aiMatrix4x4 transform = parent * node.mTransformation;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        if (node.mMeshes[i] < scene.mNumMeshes) parts.push_back({scene.mMeshes[node.mMeshes[i]], transform});
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i) {
        if (node.mChildren[i]) collect(scene, *node.mChildren[i], transform, parts, depth + 1);
    }
}

// Adds one part to the end of out. A false return can leave out partly filled, so the caller has
// to discard it.
bool append(const Part& part, MeshData& out, std::string& error)
{
    const aiMesh& mesh = *part.mesh;
    const std::size_t base = out.vertices.size();
    // Tested against the total of the parts so far, because indices are stored in 16 bits below;
    // max_mesh_vertices must not exceed 65536 for that cast to keep its value.
    if (base + mesh.mNumVertices > max_mesh_vertices) {
        error = "mesh has more than " + std::to_string(max_mesh_vertices) + " vertices";
        return false;
    }
    const aiVector3D* uv = mesh.HasTextureCoords(0) ? mesh.mTextureCoords[0] : nullptr;
    for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
        aiVector3D p = mesh.mVertices[i];
        p *= part.transform;
        MeshVertex v;
        v.x = p.x; v.y = p.y; v.z = p.z;
        if (uv) { v.u = uv[i].x; v.v = uv[i].y; }
        out.vertices.push_back(v);
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != 3) continue;  // points and lines draw nothing in a triangle list
        if (out.indices.size() / 3 >= max_mesh_faces) {
            error = "mesh has more than " + std::to_string(max_mesh_faces) + " faces";
            return false;
        }
        for (unsigned k = 0; k < 3; ++k) {
            // mIndices count from the start of this mesh, so they are checked before base is
            // added: with 100 vertices already in out, index 2 is stored as 102.
            if (face.mIndices[k] >= mesh.mNumVertices) {
                error = "mesh face refers to a missing vertex";
                return false;
            }
            out.indices.push_back(static_cast<std::uint16_t>(base + face.mIndices[k]));
        }
    }
    return true;
}

}  // namespace

// --- 3. load_x_mesh -----------------------------------------------------------------------------

std::optional<LoadedMesh> load_x_mesh(std::span<const std::uint8_t> bytes, std::string& error)
{
    if (!scan_x_file(bytes, error)) return std::nullopt;
    // Owns the scene and frees it on destruction, so it must live until the last append below.
    Assimp::Importer importer;
    // Assimp turns .x data into its right-handed, bottom-up texture space and splits shared
    // vertices; these steps turn it back into the file's own Direct3D conventions.
    const unsigned steps = aiProcess_MakeLeftHanded | aiProcess_FlipWindingOrder | aiProcess_FlipUVs |
                           aiProcess_Triangulate | aiProcess_JoinIdenticalVertices;
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), steps, "x");
    if (!scene || !scene->mRootNode) {
        error = std::string("mesh file could not be read: ") + importer.GetErrorString();
        return std::nullopt;
    }
    std::vector<Part> parts;
    // Starts from the identity matrix at the root. The order of this walk survives within each
    // material, because the sort below is stable.
    collect(*scene, *scene->mRootNode, aiMatrix4x4(), parts, 0);
    // Faces grouped by material, as an attribute-sorted mesh has them.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part& a, const Part& b) { return a.mesh->mMaterialIndex < b.mesh->mMaterialIndex; });
    LoadedMesh result;
    for (const Part& part : parts) {
        if (!append(part, result.data, error)) return std::nullopt;
    }
    if (result.data.indices.empty()) {
        error = "mesh file holds no triangles";
        return std::nullopt;
    }
    // append copies positions and texture coordinates only, so normals are worked out here, once
    // the parts are merged.
    compute_normals(result.data);
    optimize_for_vertex_cache(result.data);
    result.bounds = compute_bounding_sphere(result.data);
    return result;
}

}  // namespace gfx
