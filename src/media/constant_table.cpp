/*
 * Finds a tagged comment block among a compiled shader's words and decodes the constant table
 * inside it. comment_block() returns a view into the caller's tokens, which must stay alive while
 * read_constant_table() works through it; the resulting constants own copies of their names.
 */
#include "media/constant_table.h"

#include <cstring>

namespace media {

namespace {
constexpr std::uint32_t max_constants = 4096;
constexpr std::uint32_t max_registers = 1u << 14;
}  // namespace

std::optional<std::span<const std::uint32_t>> comment_block(std::span<const std::uint32_t> tokens, std::uint32_t tag)
{
    std::size_t at = 1;  // after the version token
    while (at < tokens.size() && (tokens[at] & 0xFFFF) == 0xFFFE) {
        const std::size_t length = (tokens[at] >> 16) & 0x7FFF;
        if (length == 0 || length > tokens.size() - at - 1) return std::nullopt;
        // The length counts the tag word: a comment token of 0x0004FFFE carries the tag and three
        // more words, and those three are returned.
        if (tokens[at + 1] == tag) return tokens.subspan(at + 2, length - 1);
        at += 1 + length;
    }
    return std::nullopt;
}

std::optional<std::vector<ShaderConstant>> read_constant_table(std::span<const std::uint32_t> block, std::string& error)
{
    // Size, creator, version, constant count, offset of the constant entries (in bytes).
    if (block.size() < 5) {
        error = "constant table cut short";
        return std::nullopt;
    }
    const std::uint32_t count = block[3], info = block[4];
    // Entries are five words each. The offset is tested before the subtraction, which could
    // otherwise wrap; with 17 words and info = 28, ten words remain, enough for a count of 2.
    if (count > max_constants || info % 4 != 0 || info / 4 > block.size() || (block.size() - info / 4) / 5 < count) {
        error = "constant table out of range";
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const char*>(block.data());
    const std::size_t size = block.size_bytes();
    std::vector<ShaderConstant> constants;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t* entry = block.data() + info / 4 + i * 5;  // name, set | first << 16, count, type, default
        const std::uint32_t name = entry[0];
        const std::size_t length = name < size ? strnlen(bytes + name, size - name) : size;
        // A name with no terminator before the end of the block gives name + length == size and is
        // refused here.
        if (name >= size || name + length >= size) {
            error = "constant name outside its table";
            return std::nullopt;
        }
        ShaderConstant c;
        c.name.assign(bytes + name, length);
        if ((entry[1] & 0xFFFF) > static_cast<std::uint32_t>(RegisterSet::Sampler)) {
            error = "constant '" + c.name + "' in an unknown register set";
            return std::nullopt;
        }
        c.set = static_cast<RegisterSet>(entry[1] & 0xFFFF);
        c.first_register = entry[1] >> 16;
        c.register_count = entry[2] & 0xFFFF;
        // Both values are at most 65535, so the 32-bit sum cannot wrap before it is compared.
        if (c.first_register + c.register_count > max_registers) {
            error = "constant '" + c.name + "' registers out of range";
            return std::nullopt;
        }
        constants.push_back(std::move(c));
    }
    return constants;
}

}  // namespace media
