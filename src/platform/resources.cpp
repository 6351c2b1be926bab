/*
 * Reads, writes and looks up resource archives, and attaches them to the end of program files. An
 * archive is a magic, a count, a table of entries and then the data, with offsets measured from
 * the archive's first byte. Parsing validates and sorts the table so that lookups can use binary
 * search and return spans of the original bytes. An attached archive is found from the file's end
 * through a trailer giving its size. The program's own resources combine a linked-in archive with
 * an attached one, and the attached one wins.
 */
#include "platform/resources.h"

#include "platform/file_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <tuple>

// The linked-in archive, defined by the vistaloom_embedded_resources object library. Weak, so that a
// program built without that library (the build-time composer) links and has no resources.
extern "C" {
extern const unsigned char vistaloom_resources_begin[] __attribute__((weak));
extern const unsigned char vistaloom_resources_end[] __attribute__((weak));
}

namespace platform {
namespace {

constexpr std::string_view archive_magic = "VLXRSRC1";
constexpr std::size_t max_type_length = 32;

// Little-endian reads over a span; every read checks the remaining length.
class Cursor {
public:
    explicit Cursor(std::span<const std::byte> bytes) : bytes_(bytes) {}

    bool read_u8(std::uint8_t& v) { return read_le(v); }
    bool read_u32(std::uint32_t& v) { return read_le(v); }
    bool read_text(std::size_t n, std::string& out)
    {
        if (remaining() < n) return false;
        out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
        pos_ += n;
        return true;
    }
    // Cannot wrap below zero, because the position advances only after a read has been checked
    // against this value.
    [[nodiscard]] std::size_t remaining() const { return bytes_.size() - pos_; }
    [[nodiscard]] std::size_t position() const { return pos_; }

private:
    // On a short read both the value and the position stay as they were.
    template <typename T>
    bool read_le(T& v)
    {
        if (remaining() < sizeof(T)) return false;
        v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v = static_cast<T>(v | (static_cast<T>(std::to_integer<unsigned>(bytes_[pos_ + i])) << (8 * i)));
        pos_ += sizeof(T);
        return true;
    }

    std::span<const std::byte> bytes_;
    std::size_t pos_ = 0;
};

void put_u32(std::vector<std::byte>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFFu));
}

void put_u64(std::vector<std::byte>& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFFu));
}

// Accepts 1 to 32 printable ASCII characters without spaces. Both the parser and the writer apply
// it, so the writer cannot produce a type name that the parser refuses.
bool valid_type(std::string_view type)
{
    if (type.empty() || type.size() > max_type_length) return false;
    return std::all_of(type.begin(), type.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

// Must order by type and then id exactly as the sort in parse does, or the binary search in find
// would miss entries.
bool key_less(const ResourceEntry& a, std::string_view type, std::uint32_t id)
{
    const int order = std::string_view(a.type).compare(type);
    return order < 0 || (order == 0 && a.id < id);
}

std::span<const std::byte> as_bytes(const std::string_view s) { return std::as_bytes(std::span(s.data(), s.size())); }

bool fail(std::string* error, std::string message)
{
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

std::optional<ResourceArchive> ResourceArchive::parse(std::span<const std::byte> bytes, std::string* error)
{
    ResourceArchive archive;
    archive.bytes_ = bytes;
    Cursor in(bytes);
    std::string magic;
    std::uint32_t count = 0;
    if (!in.read_text(archive_magic.size(), magic) || magic != archive_magic) {
        fail(error, "not a resource archive (bad magic)");
        return std::nullopt;
    }
    if (!in.read_u32(count)) {
        fail(error, "resource archive truncated in its header");
        return std::nullopt;
    }
    // The smallest entry takes 14 bytes; a count that cannot fit is refused before reserving.
    if (count > in.remaining() / 14) {
        fail(error, "resource archive claims " + std::to_string(count) + " entries but is too short for them");
        return std::nullopt;
    }
    // The bound above comes from a length byte, at least one type character and three 32-bit
    // fields. A 100-byte archive has 88 bytes after its 12-byte header, so it may claim at most 6
    // entries, and a false count cannot force a large allocation.
    archive.entries_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        ResourceEntry e;
        std::uint8_t type_length = 0;
        if (!in.read_u8(type_length) || !in.read_text(type_length, e.type) || !in.read_u32(e.id) || !in.read_u32(e.offset) ||
            !in.read_u32(e.size)) {
            fail(error, "resource archive truncated in entry " + std::to_string(i));
            return std::nullopt;
        }
        if (!valid_type(e.type)) {
            fail(error, "resource archive entry " + std::to_string(i) + " has an invalid type name");
            return std::nullopt;
        }
        // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and
        // pass.
        if (std::uint64_t{e.offset} + e.size > bytes.size()) {
            fail(error, "resource archive entry " + e.type + "/" + std::to_string(e.id) + " lies outside the archive");
            return std::nullopt;
        }
        archive.entries_.push_back(std::move(e));
    }
    // The writer stores entries in the order they were added, so the table may arrive unsorted.
    std::sort(archive.entries_.begin(), archive.entries_.end(),
              [](const ResourceEntry& a, const ResourceEntry& b) { return std::tie(a.type, a.id) < std::tie(b.type, b.id); });
    // Sorting has made equal keys neighbours, so one pass over adjacent pairs finds any duplicate.
    auto dup = std::adjacent_find(archive.entries_.begin(), archive.entries_.end(),
                                  [](const ResourceEntry& a, const ResourceEntry& b) { return a.type == b.type && a.id == b.id; });
    if (dup != archive.entries_.end()) {
        fail(error, "resource archive has two entries " + dup->type + "/" + std::to_string(dup->id));
        return std::nullopt;
    }
    return archive;
}

std::span<const std::byte> ResourceArchive::find(std::string_view type, std::uint32_t id) const
{
    // The searched value 0 is a dummy that the comparison ignores; the key comes from the captured
    // type and id. The result is the first entry not below the key, which may be a different one,
    // hence the check that follows.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), 0, [&](const ResourceEntry& e, int) { return key_less(e, type, id); });
    if (it == entries_.end() || it->type != type || it->id != id) return {};
    return bytes_.subspan(it->offset, it->size);
}

// Tells an entry with no bytes from a missing one, which the empty span returned by find cannot
// do.
bool ResourceArchive::contains(std::string_view type, std::uint32_t id) const
{
    return std::binary_search(
        entries_.begin(), entries_.end(), ResourceEntry{std::string(type), id, 0, 0},
        [](const ResourceEntry& a, const ResourceEntry& b) { return std::tie(a.type, a.id) < std::tie(b.type, b.id); });
}

// Adding the same type and id again replaces the earlier bytes but keeps the entry's place, so the
// output has no duplicate keys for the parser to refuse.
void ResourceArchiveWriter::add(std::string_view type, std::uint32_t id, std::span<const std::byte> bytes)
{
    if (!valid_type(type)) throw std::invalid_argument("invalid resource type name '" + std::string(type) + "'");
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.type == type && p.id == id; });
    if (it != pending_.end()) {
        it->bytes.assign(bytes.begin(), bytes.end());
        return;
    }
    pending_.push_back({std::string(type), id, std::vector<std::byte>(bytes.begin(), bytes.end())});
}

std::vector<std::byte> ResourceArchiveWriter::finish() const
{
    // The table's size must be known before the first entry is written, since the data starts
    // right after it. One "DDS" entry gives 8 + 4 + (1 + 3 + 12) = 28, so its data begins at
    // offset 28.
    std::uint64_t header = archive_magic.size() + 4;
    for (const Pending& p : pending_) header += 1 + p.type.size() + 12;
    std::uint64_t total = header;
    for (const Pending& p : pending_) total += p.bytes.size();
    // Offsets and sizes are stored in 32 bits; this check is what makes the narrowing casts below
    // lossless.
    if (total > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("resource archive larger than 4 GiB");

    std::vector<std::byte> out;
    out.reserve(static_cast<std::size_t>(total));
    auto magic = as_bytes(archive_magic);
    out.insert(out.end(), magic.begin(), magic.end());
    put_u32(out, static_cast<std::uint32_t>(pending_.size()));
    auto offset = static_cast<std::uint32_t>(header);
    for (const Pending& p : pending_) {
        out.push_back(static_cast<std::byte>(p.type.size()));
        auto type = as_bytes(p.type);
        out.insert(out.end(), type.begin(), type.end());
        put_u32(out, p.id);
        put_u32(out, offset);
        put_u32(out, static_cast<std::uint32_t>(p.bytes.size()));
        // Steps in the same order in which the data is appended below. Changing one loop's order
        // without the other would point entries at the wrong bytes.
        offset += static_cast<std::uint32_t>(p.bytes.size());
    }
    for (const Pending& p : pending_) out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    return out;
}

namespace {

// Where the appended archive starts inside `file`, given the file's length and its trailer.
// Returns nothing when there is no trailer; sets `error` when the trailer is inconsistent.
std::optional<std::uint64_t> appended_start(std::span<const std::byte> trailer, std::uint64_t file_size, std::string* error)
{
    // The trailer is an eight-byte little-endian archive size followed by a magic, and the file
    // ends with it. The caller must make sure the file is at least as long as the trailer, or the
    // subtractions below would wrap.
    if (trailer.size() != appended_trailer_size) return std::nullopt;
    if (std::memcmp(trailer.data() + 8, appended_archive_magic.data(), appended_archive_magic.size()) != 0) return std::nullopt;
    std::uint64_t size = 0;
    for (int i = 0; i < 8; ++i) size |= std::uint64_t{std::to_integer<unsigned>(trailer[static_cast<std::size_t>(i)])} << (8 * i);
    if (size > file_size - appended_trailer_size) {
        fail(error, "appended resource archive claims more bytes than the file holds");
        return std::nullopt;
    }
    return file_size - appended_trailer_size - size;
}

}  // namespace

std::vector<std::byte> read_file_without_appended_archive(const std::filesystem::path& path)
{
    std::vector<std::byte> bytes = read_file(path);
    if (bytes.size() < appended_trailer_size) return bytes;
    auto trailer = std::span(bytes).last(appended_trailer_size);
    // With no error string passed, an inconsistent trailer is treated like a missing one and the
    // bytes come back uncut.
    if (auto start = appended_start(trailer, bytes.size(), nullptr)) bytes.resize(static_cast<std::size_t>(*start));
    return bytes;
}

void write_program_with_archive(const std::filesystem::path& out, std::span<const std::byte> program, std::span<const std::byte> archive)
{
    std::vector<std::byte> trailer;
    // Size first and magic second, the layout that appended_start reads back.
    put_u64(trailer, archive.size());
    auto magic = as_bytes(appended_archive_magic);
    trailer.insert(trailer.end(), magic.begin(), magic.end());

    // Written beside the target and renamed over it, so a failed write never leaves half a
    // program; a device or a directory named as the output is refused, never replaced.
    write_file(out, {program, archive, std::span<const std::byte>(trailer)}, FileKind::Program);
}

// Reads just the trailer and the archive, not the program in front of them. An empty result with
// `error` untouched means that the file could not be read that far or carries no archive; a set
// `error` means that a trailer was found but its archive is unusable.
std::optional<std::vector<std::byte>> read_appended_archive(const std::filesystem::path& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    // Also catches a failed tellg, which returns -1.
    if (end < static_cast<std::streamoff>(appended_trailer_size)) return std::nullopt;
    std::byte trailer[appended_trailer_size];
    in.seekg(end - static_cast<std::streamoff>(appended_trailer_size));
    if (!in.read(reinterpret_cast<char*>(trailer), appended_trailer_size)) return std::nullopt;
    auto start = appended_start(trailer, static_cast<std::uint64_t>(end), error);
    if (!start) return std::nullopt;
    const std::uint64_t size = static_cast<std::uint64_t>(end) - appended_trailer_size - *start;
    std::vector<std::byte> archive(static_cast<std::size_t>(size));
    in.seekg(static_cast<std::streamoff>(*start));
    if (!in.read(reinterpret_cast<char*>(archive.data()), static_cast<std::streamsize>(size))) {
        fail(error, "cannot read the appended resource archive");
        return std::nullopt;
    }
    return archive;
}

ProgramResources::ProgramResources(std::span<const std::byte> built_in, std::vector<std::byte> appended)
    : appended_bytes_(std::move(appended))
{
    std::string error;
    if (!built_in.empty()) {
        built_in_ = ResourceArchive::parse(built_in, &error);
        if (!built_in_) problem_ = "built-in resources: " + error;
    }
    if (!appended_bytes_.empty()) {
        // Parsed from the member, not from the parameter that was moved away, because the
        // archive's spans point into the bytes it was given. A failure here leaves the built-in
        // archive usable.
        appended_ = ResourceArchive::parse(appended_bytes_, &error);
        if (!appended_) problem_ = "appended resources: " + error;
    }
}

std::span<const std::byte> ProgramResources::find(std::string_view type, std::uint32_t id) const
{
    // Asks contains first so that an attached entry with no bytes still hides the built-in one.
    if (appended_ && appended_->contains(type, id)) return appended_->find(type, id);
    if (built_in_) return built_in_->find(type, id);
    return {};
}

// The stored bytes are taken as they are, with the length from the archive and no terminator
// expected. An unknown id gives an empty string.
std::string ProgramResources::string(std::uint32_t id) const
{
    auto bytes = find(resource_types::string, id);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::span<const std::byte> built_in_resource_archive()
{
    // An undefined weak symbol has a null address, so this has to be tested before a span is made
    // from the pair.
    if (vistaloom_resources_begin == nullptr || vistaloom_resources_end == nullptr) return {};
    return std::as_bytes(std::span(vistaloom_resources_begin, vistaloom_resources_end));
}

namespace {

std::vector<std::byte> appended_archive_of_this_program()
{
    std::string error;
    // On Linux this path leads to the running executable itself, whatever name it was started by.
    // A damaged archive is reported and then treated as none.
    auto appended = read_appended_archive("/proc/self/exe", &error);
    if (!error.empty()) std::fprintf(stderr, "vistaloom: ignoring the resources appended to this program: %s\n", error.c_str());
    return appended ? std::move(*appended) : std::vector<std::byte>{};
}

}  // namespace

const ProgramResources& program_resources()
{
    // Built on the first call and kept until the program ends, so spans from it stay valid
    // throughout. The second static is initialised after this one and prints any problem once, not
    // on each call.
    static const ProgramResources resources(built_in_resource_archive(), appended_archive_of_this_program());
    static const bool reported = [] {
        if (!resources.problem().empty()) std::fprintf(stderr, "vistaloom: %s\n", resources.problem().c_str());
        return true;
    }();
    (void)reported;
    return resources;
}

}  // namespace platform
