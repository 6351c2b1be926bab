/*
 * Turns the resource tree of a PE image into a flat list of types, entries and file ranges,
 * without copying resource bytes. Parsing goes from the MZ header to the PE headers, reads the
 * section table, uses it to turn the directory's address into a file offset, and then walks the
 * tree recursively. Checks deep in the walk throw Malformed, which the two public entry points
 * catch and turn into a false or empty result. Lookups afterwards search the list and return spans
 * of the caller's buffer, which must therefore outlive the result.
 */
#include "platform/pe_resources.h"

#include <cstdio>
#include <set>
#include <stdexcept>

namespace platform {
namespace {

// What went wrong, for the caller's message; thrown only inside this file.
class Malformed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Little-endian reads that refuse to pass the end of their span.
class Bytes {
public:
    explicit Bytes(std::span<const std::byte> bytes) : bytes_(bytes) {}

    // Subtracts instead of adding so that a huge offset cannot wrap round. In a 100-byte file,
    // offset 98 with size 4 fails because 4 is more than the 2 bytes left.
    [[nodiscard]] bool has(std::uint64_t offset, std::uint64_t size) const
    {
        return offset <= bytes_.size() && size <= bytes_.size() - offset;
    }
    void need(std::uint64_t offset, std::uint64_t size, const char* what) const
    {
        if (!has(offset, size)) throw Malformed(std::string(what) + " lies past the end of the file");
    }
    [[nodiscard]] std::uint16_t u16(std::uint64_t offset, const char* what) const
    {
        need(offset, 2, what);
        return static_cast<std::uint16_t>(byte(offset) | byte(offset + 1) << 8);
    }
    [[nodiscard]] std::uint32_t u32(std::uint64_t offset, const char* what) const
    {
        need(offset, 4, what);
        return byte(offset) | byte(offset + 1) << 8 | byte(offset + 2) << 16 | byte(offset + 3) << 24;
    }
    [[nodiscard]] std::size_t size() const { return bytes_.size(); }

private:
    // Widened to 32 unsigned bits so that the shift by 24 in u32 cannot reach a sign bit. It does
    // no bounds check itself; callers run need() first.
    [[nodiscard]] std::uint32_t byte(std::uint64_t offset) const { return std::to_integer<std::uint32_t>(bytes_[offset]); }
    std::span<const std::byte> bytes_;
};

constexpr std::uint32_t pe_header_offset_field = 0x3C;
constexpr std::uint32_t coff_header_size = 20;
constexpr std::uint32_t section_header_size = 40;
constexpr std::uint32_t resource_directory_index = 2;
constexpr std::uint32_t high_bit = 0x80000000u;
constexpr std::uint32_t directory_header_size = 16;
constexpr std::uint32_t directory_entry_size = 8;
constexpr std::uint32_t data_entry_size = 16;
constexpr int max_depth = 3;  // type, entry, language

// Ranges are measured against the size in the file, not the size in memory, so an address that
// exists only once the program is loaded has no bytes here and is refused.
struct Section {
    std::uint32_t address = 0;  // RVA
    std::uint32_t raw_size = 0;
    std::uint32_t raw_offset = 0;
};

std::uint32_t pe_header_offset(const Bytes& in)
{
    // The length is tested first so that an empty or one-byte file is reported as lacking the
    // signature, not as truncated. The letters M and Z read as a little-endian number give 0x5A4D.
    if (in.size() < 2 || in.u16(0, "the MZ header") != 0x5A4D) throw Malformed("it does not start with the MZ signature");
    const std::uint32_t offset = in.u32(pe_header_offset_field, "the MZ header");
    // Testing the range before reading gives a pointer past the end the same message as a wrong
    // signature.
    if (!in.has(offset, 4) || in.u32(offset, "the PE signature") != 0x00004550u)
        throw Malformed("it has no PE signature where its MZ header points");
    return offset;
}

// The file offset of [rva, rva + size) when one section's data in the file holds all of it.
std::uint32_t file_offset(const std::vector<Section>& sections, const Bytes& in, std::uint32_t rva, std::uint32_t size, const char* what)
{
    // With a section at address 0x1000 holding 0x200 bytes at file offset 0x400, RVA 0x1010 maps
    // to 0x410. RVA 0x1200 is accepted only for size 0; with any other size the search moves on,
    // since a following section may begin there.
    for (const Section& s : sections) {
        // An empty resource may sit right at its section's end.
        if (rva < s.address || rva - s.address > s.raw_size || (size != 0 && rva - s.address == s.raw_size)) continue;
        const std::uint64_t within = rva - s.address;
        // Once a section holds the start, the whole range must fit in it; no later section is
        // tried.
        if (size > s.raw_size - within) throw Malformed(std::string(what) + " runs past the end of its section");
        const std::uint64_t offset = std::uint64_t{s.raw_offset} + within;
        in.need(offset, size, what);
        return static_cast<std::uint32_t>(offset);
    }
    char rva_text[16];
    std::snprintf(rva_text, sizeof rva_text, "0x%X", rva);
    throw Malformed(std::string(what) + " has an address (RVA " + rva_text + ") outside every section's data");
}

// Walks the resource directory that starts at file offset `base` and holds `limit` bytes.
class DirectoryWalk {
public:
    DirectoryWalk(const Bytes& in, const std::vector<Section>& sections, std::uint32_t base, std::uint32_t limit)
        : in_(in), sections_(sections), base_(base), limit_(limit)
    {
    }

    void walk(std::vector<PeResource>& out)
    {
        PeName path[2];
        directory(0, 0, path, out);
    }

private:
    // Offsets inside the resource directory, checked against it.
    void need(std::uint32_t offset, std::uint32_t size, const char* what) const
    {
        if (offset > limit_ || size > limit_ - offset) throw Malformed(std::string(what) + " lies outside the resource directory");
    }

    // With the high bit clear the field is a number. Otherwise the remaining bits are an offset
    // from the directory's start to a 16-bit length and that many UTF-16 units. For 0x80000120 the
    // length is at 0x120 and the text at 0x122; a length of 4 needs 8 bytes.
    PeName name_at(std::uint32_t field)
    {
        if ((field & high_bit) == 0) return PeName::number(field);
        const std::uint32_t offset = field & ~high_bit;
        need(offset, 2, "a resource name");
        const std::uint32_t length = in_.u16(base_ + offset, "a resource name");
        need(offset + 2, length * 2, "a resource name");
        PeName name;
        name.name.reserve(length);
        for (std::uint32_t i = 0; i < length; ++i)
            name.name.push_back(static_cast<char16_t>(in_.u16(base_ + offset + 2 + 2 * i, "a resource name")));
        return name;
    }

    // Recurses one level per depth: 0 lists types, 1 lists entries and 2 lists languages. The path
    // array holds the names of the two outer levels and is overwritten as the walk moves to the
    // next sibling, so data() has to copy from it.
    void directory(std::uint32_t offset, int depth, PeName (&path)[2], std::vector<PeResource>& out)
    {
        // Offsets stay in the set for the whole walk, so a directory reached from two parents is
        // refused as well as a true loop. That also bounds the work by the number of distinct
        // directories.
        if (!visited_.insert(offset).second) throw Malformed("its resource directory refers to itself (a loop)");
        need(offset, directory_header_size, "a resource directory");
        // Named and numbered entries are counted separately and stored one after the other, so the
        // sum covers both. It is at most 131070, and eight bytes for each of those still fits in
        // 32 bits.
        const std::uint32_t count =
            std::uint32_t{in_.u16(base_ + offset + 12, "a resource directory")} + in_.u16(base_ + offset + 14, "a resource directory");
        // An entry count that cannot fit in the directory is refused before any is read.
        need(offset + directory_header_size, count * directory_entry_size, "a resource directory's entries");
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t entry = base_ + offset + directory_header_size + i * directory_entry_size;
            const std::uint32_t name_field = in_.u32(entry, "a resource entry");
            const std::uint32_t target = in_.u32(entry + 4, "a resource entry");
            const bool subdirectory = (target & high_bit) != 0;
            if (depth < max_depth - 1) {
                if (!subdirectory) throw Malformed("a resource type or entry has data where its directory should be");
                path[depth] = name_at(name_field);
                directory(target & ~high_bit, depth + 1, path, out);
                continue;
            }
            // Runs for later languages too, although only the first is read. An entry whose
            // language directory is empty adds nothing to the list.
            if (subdirectory) throw Malformed("its resource directory is more than three levels deep");
            if (i == 0) out.push_back(data(target, path));  // the first language only
        }
    }

    PeResource data(std::uint32_t offset, const PeName (&path)[2])
    {
        need(offset, data_entry_size, "a resource data entry");
        // Unlike the other offsets in the tree, this one is an address in the loaded image, so it
        // has to go through the section table rather than be added to base_.
        const std::uint32_t rva = in_.u32(base_ + offset, "a resource data entry");
        const std::uint32_t size = in_.u32(base_ + offset + 4, "a resource data entry");
        PeResource r;
        r.type = path[0];
        r.name = path[1];
        r.size = size;
        r.offset = file_offset(sections_, in_, rva, size, ("resource " + r.type.describe() + "/" + r.name.describe()).c_str());
        return r;
    }

    // Both references point at locals of PeResources::parse, so a walk must not outlive that call.
    const Bytes& in_;
    const std::vector<Section>& sections_;
    std::uint32_t base_;
    std::uint32_t limit_;
    std::set<std::uint32_t> visited_;
};

}  // namespace

// Each char becomes one UTF-16 unit, which is correct for ASCII input only. The result is a name
// even when it consists of digits: text("10") does not match number(10).
PeName PeName::text(std::string_view ascii)
{
    PeName n;
    n.name.assign(ascii.begin(), ascii.end());
    return n;
}

// An empty name marks a number, so a number and a name never match. Only a to z are folded; other
// characters must be identical.
bool PeName::matches(const PeName& other) const
{
    if (name.empty() != other.name.empty()) return false;
    if (name.empty()) return id == other.id;
    if (name.size() != other.name.size()) return false;
    auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; };
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (fold(name[i]) != fold(other.name[i])) return false;
    }
    return true;
}

std::string PeName::describe() const
{
    if (name.empty()) return std::to_string(id);
    std::string out;
    for (char16_t c : name) out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    return out;
}

// Shares its check with PeResources::parse, so the two agree on what counts as a PE file. True
// promises only the signatures; parsing can still fail on what follows them.
bool looks_like_pe(std::span<const std::byte> file)
{
    try {
        (void)pe_header_offset(Bytes(file));
        return true;
    } catch (const Malformed&) {
        return false;
    }
}

std::optional<PeResources> PeResources::parse(std::span<const std::byte> file, std::string* error)
{
    try {
        const Bytes in(file);
        const std::uint32_t pe = pe_header_offset(in);
        // Kept in 64 bits because the header offset comes from the file and may be close to the
        // 32-bit limit. The added 4 skips the PE signature.
        const std::uint64_t coff = std::uint64_t{pe} + 4;
        const std::uint32_t section_count = in.u16(coff + 2, "the COFF header");
        const std::uint32_t optional_size = in.u16(coff + 16, "the COFF header");
        const std::uint64_t optional = coff + coff_header_size;
        in.need(optional, optional_size, "the optional header");
        PeResources result;
        const std::uint16_t magic = in.u16(optional, "the optional header");
        if (magic != 0x10B && magic != 0x20B) throw Malformed("its optional header is neither PE32 nor PE32+");
        result.pe32_plus_ = magic == 0x20B;
        // The two header layouts differ in field widths, which moves the directory count. The
        // eight-byte slots follow it, at 96 for PE32 and 112 for PE32+.
        const std::uint32_t count_field = result.pe32_plus_ ? 108 : 92;
        const std::uint32_t directories = count_field + 4;
        if (optional_size < directories) throw Malformed("its optional header is too short");
        const std::uint32_t directory_count = in.u32(optional + count_field, "the optional header");
        const std::uint32_t fitting = (optional_size - directories) / 8;
        // Both the stated count and the room in the header must reach slot 2. A PE32+ header of
        // 240 bytes has room for (240 - 112) / 8 = 16 slots.
        if (directory_count <= resource_directory_index || fitting <= resource_directory_index) {
            result.file_ = file;
            return result;  // no resource directory at all
        }
        const std::uint32_t rsrc_rva = in.u32(optional + directories + resource_directory_index * 8, "the optional header");
        const std::uint32_t rsrc_size = in.u32(optional + directories + resource_directory_index * 8 + 4, "the optional header");

        std::vector<Section> sections;
        // The section table follows the optional header at its stated size, not at the size its
        // layout would suggest.
        const std::uint64_t table = optional + optional_size;
        in.need(table, std::uint64_t{section_count} * section_header_size, "the section table");
        sections.reserve(section_count);
        for (std::uint32_t i = 0; i < section_count; ++i) {
            const std::uint64_t h = table + std::uint64_t{i} * section_header_size;
            Section s;
            s.address = in.u32(h + 12, "a section header");
            s.raw_size = in.u32(h + 16, "a section header");
            s.raw_offset = in.u32(h + 20, "a section header");
            if (!in.has(s.raw_offset, s.raw_size))
                throw Malformed("section " + std::to_string(i + 1) + "'s data lies past the end of the file");
            sections.push_back(s);
        }
        result.file_ = file;
        // A slot that exists but is all zero also means no resources, which is a success with an
        // empty list.
        if (rsrc_rva == 0 && rsrc_size == 0) return result;
        // The directory must lie whole within one section. Its size then becomes the limit for the
        // offsets inside the tree, while resource data may lie in other sections.
        const std::uint32_t base = file_offset(sections, in, rsrc_rva, rsrc_size, "the resource directory");
        DirectoryWalk(in, sections, base, rsrc_size).walk(result.resources_);
        return result;
    } catch (const Malformed& e) {
        if (error != nullptr) *error = e.what();
        return std::nullopt;
    }
}

std::span<const std::byte> PeResources::find(const PeName& type, const PeName& name) const
{
    for (const PeResource& r : resources_) {
        if (r.type.matches(type) && r.name.matches(name)) return bytes(r);
    }
    return {};
}

// The range is not checked again here: it was proved while parsing, so the resource must come from
// this object's own list.
std::span<const std::byte> PeResources::bytes(const PeResource& resource) const { return file_.subspan(resource.offset, resource.size); }

}  // namespace platform
