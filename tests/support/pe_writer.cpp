/*
 * Collects resources through the add calls and has finish turn them into the bytes of a PE image.
 * It first sorts the entries into a two-level map, adds up sizes to fix where each part of the
 * section starts, then fills the section with one cursor per part. The headers come last, since
 * they need the finished section's size. Directory and string offsets count from the section's
 * start, data entries hold RVAs, and the offsets handed back in PeFile count from the file's
 * start.
 */
#include "support/pe_writer.h"

#include <map>
#include <tuple>

namespace test_support {
namespace {

// An RVA becomes a file offset by subtracting 0x1000 and adding 0x200, so data at RVA 0x1060 lies
// at 0x260 in the file.
constexpr std::uint32_t section_rva = 0x1000;
constexpr std::uint32_t section_offset = 0x200;

// Little-endian; only the low 16 bits of `v` are kept. `out` must already reach `at + 2`, as
// nothing here grows it.
void put16(std::vector<std::byte>& out, std::size_t at, std::uint32_t v)
{
    out[at] = std::byte(v & 0xFF);
    out[at + 1] = std::byte(v >> 8 & 0xFF);
}
void put32(std::vector<std::byte>& out, std::size_t at, std::uint32_t v)
{
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, v >> 16);
}

// Widens char by char without decoding, so it is right for ASCII only.
std::u16string wide(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

// A directory level's key: names sort before numbers, as the format asks.
using Name = std::tuple<bool, std::u16string, std::uint32_t>;  // (numbered, name, id)

}  // namespace

std::vector<std::byte> bytes_of(std::string_view text)
{
    const auto b = std::as_bytes(std::span(text.data(), text.size()));
    return {b.begin(), b.end()};
}

PeWriter& PeWriter::add(std::string_view type, std::uint32_t id, std::span<const std::byte> bytes)
{
    entries_.push_back({wide(type), 0, {}, id, {bytes.begin(), bytes.end()}});
    return *this;
}

// The empty type name is what marks the type as numbered when finish builds its keys.
PeWriter& PeWriter::add(std::uint32_t type, std::uint32_t id, std::span<const std::byte> bytes)
{
    entries_.push_back({{}, type, {}, id, {bytes.begin(), bytes.end()}});
    return *this;
}

PeWriter& PeWriter::add_named(std::string_view type, std::string_view entry_name, std::span<const std::byte> bytes)
{
    entries_.push_back({wide(type), 0, wide(entry_name), 0, {bytes.begin(), bytes.end()}});
    return *this;
}

PeFile PeWriter::finish(bool pe32_plus) const
{
    // type -> entry -> index into entries_
    std::map<Name, std::map<Name, std::size_t>> tree;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        // An empty name makes the key's first member true, and false sorts before true, so names
        // lead. A repeated key overwrites the index, so the entry added last wins.
        tree[{e.type_name.empty(), e.type_name, e.type_id}][{e.entry_name.empty(), e.entry_name, e.entry_id}] = i;
    }
    // Section layout: root, type directories, language directories, data entries, names, data.
    std::size_t types = tree.size(), names = 0;
    for (const auto& [t, entries] : tree) names += entries.size();
    const std::size_t root = 0;
    // A directory is a 16-byte header plus 8 bytes per entry. One type "DDS" with one numbered
    // entry gives type_dirs 24, lang_dirs 48, data_entries 72, strings 88, and data 96 after the
    // name's 8 bytes.
    const std::size_t type_dirs = root + 16 + 8 * types;
    std::size_t lang_dirs = type_dirs;
    for (const auto& [t, entries] : tree) lang_dirs += 16 + 8 * entries.size();
    const std::size_t data_entries = lang_dirs + names * (16 + 8);
    std::size_t strings = data_entries + names * 16;
    std::size_t data = strings;
    for (const auto& [t, entries] : tree) {
        if (!std::get<0>(t)) data += 2 + 2 * std::get<1>(t).size();
        for (const auto& [n, index] : entries) {
            if (!std::get<0>(n)) data += 2 + 2 * std::get<1>(n).size();
        }
    }
    data = (data + 3) & ~std::size_t{3};
    std::size_t end = data;
    // Replaced duplicates are counted too, so the section can end in spare zeros, but the data
    // copied below always fits.
    for (const auto& e : entries_) end += (e.bytes.size() + 3) & ~std::size_t{3};

    std::vector<std::byte> s(end);
    std::size_t type_at = type_dirs, lang_at = lang_dirs, entry_at = data_entries, string_at = strings, data_at = data;
    // A named key writes its text at string_at and moves it on, so each key must be passed just
    // once to match the space counted above. The high bit tells a string offset from an id: text
    // at 88 gives 0x80000058.
    auto name_field = [&](const Name& n) -> std::uint32_t {
        if (std::get<0>(n)) return std::get<2>(n);
        const std::u16string& text = std::get<1>(n);
        const std::size_t at = string_at;
        put16(s, at, static_cast<std::uint32_t>(text.size()));
        for (std::size_t i = 0; i < text.size(); ++i) put16(s, at + 2 + 2 * i, text[i]);
        string_at += 2 + 2 * text.size();
        return 0x80000000u | static_cast<std::uint32_t>(at);
    };
    auto directory = [&](std::size_t at, std::size_t named, std::size_t numbered) {
        put16(s, at + 12, static_cast<std::uint32_t>(named));
        put16(s, at + 14, static_cast<std::uint32_t>(numbered));
    };
    auto named_count = [](const auto& map) {
        std::size_t n = 0;
        for (const auto& [k, v] : map) n += std::get<0>(k) ? 0 : 1;
        return n;
    };
    PeFile file;
    directory(root, named_count(tree), tree.size() - named_count(tree));
    std::size_t root_entry = root + 16;
    for (const auto& [t, entries] : tree) {
        put32(s, root_entry, name_field(t));
        // The high bit marks a subdirectory. The language entry below leaves it clear and so
        // points to a data entry.
        put32(s, root_entry + 4, 0x80000000u | static_cast<std::uint32_t>(type_at));
        root_entry += 8;
        directory(type_at, named_count(entries), entries.size() - named_count(entries));
        std::size_t type_entry = type_at + 16;
        type_at += 16 + 8 * entries.size();
        for (const auto& [n, index] : entries) {
            put32(s, type_entry, name_field(n));
            put32(s, type_entry + 4, 0x80000000u | static_cast<std::uint32_t>(lang_at));
            type_entry += 8;
            directory(lang_at, 0, 1);
            put32(s, lang_at + 16, 1033);  // English (United States)
            put32(s, lang_at + 20, static_cast<std::uint32_t>(entry_at));
            // Zero can stand for "not set yet" because real offsets lie past section_offset. First
            // means first in sorted order, not in the order of the add calls.
            if (file.first_language_entry == 0) file.first_language_entry = section_offset + lang_at + 16;
            if (file.first_data_entry == 0) file.first_data_entry = section_offset + entry_at;
            lang_at += 24;
            const std::vector<std::byte>& bytes = entries_[index].bytes;
            // An RVA, unlike the section offsets in the directories. The size next to it leaves
            // out the padding to 4 bytes.
            put32(s, entry_at, section_rva + static_cast<std::uint32_t>(data_at));
            put32(s, entry_at + 4, static_cast<std::uint32_t>(bytes.size()));
            entry_at += 16;
            std::copy(bytes.begin(), bytes.end(), s.begin() + static_cast<std::ptrdiff_t>(data_at));
            data_at += (bytes.size() + 3) & ~std::size_t{3};
        }
    }

    // Headers: MZ stub, PE signature, COFF header, optional header, one section header.
    const std::uint32_t pe = 0x40;
    // A fixed part of 96 bytes, or 112 for PE32+, and 16 data directories of 8 bytes each.
    const std::uint32_t optional_size = pe32_plus ? 240 : 224;
    // The headers need at most 64 + 24 + 240 + 40 = 368 bytes, so they fit below section_offset.
    std::vector<std::byte> out(section_offset + s.size());
    put16(out, 0, 0x5A4D);
    put32(out, 0x3C, pe);
    put32(out, pe, 0x00004550);
    put16(out, pe + 4, pe32_plus ? 0x8664 : 0x14C);
    put16(out, pe + 6, 1);
    put16(out, pe + 20, optional_size);
    put16(out, pe + 22, 0x2102);  // executable, DLL-style image
    const std::size_t opt = pe + 24;
    put16(out, opt, pe32_plus ? 0x20B : 0x10B);
    const std::size_t count_field = opt + (pe32_plus ? 108 : 92);
    put32(out, count_field, 16);
    // Skips the 4-byte count and two directories, as the resources are the third. For PE32 that is
    // 88 + 92 + 4 + 16 = 200.
    file.resource_data_directory = count_field + 4 + 2 * 8;
    put32(out, file.resource_data_directory, section_rva);
    put32(out, file.resource_data_directory + 4, static_cast<std::uint32_t>(s.size()));
    const std::size_t section = opt + optional_size;
    const char name[] = ".rsrc";
    for (std::size_t i = 0; i < 5; ++i) out[section + i] = std::byte(name[i]);
    put32(out, section + 8, static_cast<std::uint32_t>(s.size()));
    put32(out, section + 12, section_rva);
    put32(out, section + 16, static_cast<std::uint32_t>(s.size()));
    put32(out, section + 20, section_offset);
    std::copy(s.begin(), s.end(), out.begin() + section_offset);
    file.root_directory = section_offset + root;
    file.bytes = std::move(out);
    return file;
}

}  // namespace test_support
