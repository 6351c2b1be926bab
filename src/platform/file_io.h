// platform/file_io.h: reading and writing whole files that users name, safely.
//
// read_file reads a whole regular file, refusing before it reads a byte anything that is not
// one (a directory, a device such as /dev/zero, a FIFO, a socket) and anything larger than a
// stated limit, so that a file name from a command line can neither hang the program nor make
// it grow without bound. write_file writes a whole file through a temporary file beside it,
// checks every write, the flush to disk and the close, and only then renames it over the
// target: a failed write (a full disk) is reported and leaves no partial file and no damaged
// old one. It refuses a target that exists and is not a regular file, so a device, a FIFO or a
// directory is never replaced by a regular file; a target that is a symbolic link is followed
// and the file it points to is replaced.
//
// Every error is a FileError whose message names the file and says why, ready for the user.
//
// Depends on POSIX. Threading: any thread; write_file reads the process umask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest document any program of ours reads: 1 GiB.
inline constexpr std::uint64_t max_document_bytes = std::uint64_t{1} << 30;

// The whole regular file at `path`, of at most `limit` bytes.
[[nodiscard]] std::vector<std::byte> read_file(const std::filesystem::path& path, std::uint64_t limit = max_document_bytes);

enum class FileKind { Data, Program };  // Program: executable by everyone who may read it

// Writes the parts, one after the other, as the whole new content of `path`.
void write_file(const std::filesystem::path& path, std::initializer_list<std::span<const std::byte>> parts, FileKind kind = FileKind::Data);

// "1 GiB", "3.1 GiB", "700 MiB", "12 KiB", "5 bytes": a size as a user reads it.
[[nodiscard]] std::string describe_size(std::uint64_t bytes);

}  // namespace platform
