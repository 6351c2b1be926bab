// respack: packs files into the program's resource archive at build time.
//
// usage: respack OUT [--entry TYPE ID FILE]... [--strings TABLE]
// A string table has one string per line, "ID<tab>text"; blank lines and lines starting with
// '#' are skipped. Each string becomes entry "STRING"/ID holding its UTF-8 text.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/resources.h"

namespace {

// Returns the whole file, opened in binary mode so that no byte is translated. An empty file gives
// an empty vector; one that cannot be opened throws, and main turns that into a message.
std::vector<std::byte> read_file(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function.
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

std::uint32_t parse_id(const std::string& text, const std::string& where)
{
    char* end = nullptr;
    // strtoul sets errno on overflow but never clears it, so an old value would look like a
    // failure.
    errno = 0;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    // `end` stops at the first character that is not part of the number, so "12x" is refused.
    // unsigned long may have 64 bits, so 4294967296 converts without an error and needs the
    // explicit limit.
    if (text.empty() || *end != '\0' || errno != 0 || value > 0xFFFFFFFFul)
        throw std::runtime_error("bad resource id '" + text + "' in " + where);
    return static_cast<std::uint32_t>(value);
}

void add_strings(platform::ResourceArchiveWriter& archive, const char* path)
{
    std::ifstream in(path);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Skipped lines are counted too, so the number in a message is the real line of the table.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        const std::string where = std::string(path) + ":" + std::to_string(number);
        if (tab == std::string::npos) throw std::runtime_error("expected ID<tab>text at " + where);
        // The first tab divides the line; later ones belong to the text. "7<tab>a<tab>b" gives id
        // 7 and the text "a<tab>b". A tab at the end of the line gives an empty string.
        const std::string text = line.substr(tab + 1);
        archive.add(platform::resource_types::string, parse_id(line.substr(0, tab), where),
                    std::as_bytes(std::span(text.data(), text.size())));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: respack OUT [--entry TYPE ID FILE]... [--strings TABLE]\n");
        return 2;
    }
    try {
        platform::ResourceArchiveWriter archive;
        for (int i = 2; i < argc; ++i) {
            // An --entry with fewer than three values after it does not match here and ends as an
            // unexpected argument.
            if (std::strcmp(argv[i], "--entry") == 0 && i + 3 < argc) {
                archive.add(argv[i + 1], parse_id(argv[i + 2], "the command line"), read_file(argv[i + 3]));
                // Skips the three values; the loop's own ++i then moves past the option itself.
                i += 3;
            } else if (std::strcmp(argv[i], "--strings") == 0 && i + 1 < argc) {
                add_strings(archive, argv[++i]);
            } else {
                throw std::runtime_error(std::string("unexpected argument '") + argv[i] + "'");
            }
        }
        // The archive is complete before the output is opened, so a bad argument or an unreadable
        // input leaves an existing OUT untouched.
        const std::vector<std::byte> bytes = archive.finish();
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings out write errors that would otherwise show up in the destructor, where
        // they are lost. A file that could not be opened is caught here as well, since the stream
        // has already failed.
        if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "respack: %s\n", e.what());
        return 1;
    }
    return 0;
}
