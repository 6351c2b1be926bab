/*
 * Reads and replaces whole files through POSIX descriptors, turning failed system calls into a
 * FileError that names the path the caller gave. Reading opens first and then inspects the open
 * descriptor, so the kind and size checks apply to the very file whose bytes follow. Writing
 * resolves the target, fills a temporary file beside it, flushes and closes that, and renames it
 * last; until the rename the old content stays in place. Descriptor closes the file on the paths
 * that throw.
 */
#include "platform/file_io.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string reason(int error) { return std::strerror(error); }

// What a file that is not a regular file is, for the message that refuses it.
const char* kind_of(mode_t mode)
{
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// A file descriptor that closes itself; close() reports the close's own failure.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    // Two owners would close the same number twice, and by then it could belong to another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool close()
    {
        const int fd = fd_;
        // Given up before the close, whatever its result, so the destructor cannot close the
        // number a second time.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

mode_t current_umask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The file to replace: `path` itself, or what the symbolic link `path` points to.
std::filesystem::path replacement_target(const std::filesystem::path& path)
{
    struct stat info {};
    // lstat looks at the link itself. With stat the link would go unnoticed, and the rename would
    // replace it instead of the file it points to.
    if (::lstat(path.c_str(), &info) != 0) {
        // Nothing there yet: the write creates the file under this name.
        if (errno == ENOENT) return path;
        throw FileError("cannot write " + quoted(path) + ": " + reason(errno));
    }
    if (S_ISLNK(info.st_mode)) {
        std::error_code ec;
        // canonical follows a chain of links to its end and fails when the end is missing.
        const std::filesystem::path target = std::filesystem::canonical(path, ec);
        if (ec) throw FileError("cannot write " + quoted(path) + ": it is a symbolic link to nothing that exists");
        if (::stat(target.c_str(), &info) != 0) throw FileError("cannot write " + quoted(path) + ": " + reason(errno));
        if (!S_ISREG(info.st_mode)) {
            throw FileError("will not write " + quoted(path) + ": it links to " + kind_of(info.st_mode) +
                            ", not a regular file; name a new or regular file");
        }
        return target;
    }
    if (!S_ISREG(info.st_mode)) {
        throw FileError("will not write " + quoted(path) + ": it is " + kind_of(info.st_mode) +
                        ", not a regular file; name a new or regular file");
    }
    return path;
}

}  // namespace

std::string describe_size(std::uint64_t bytes)
{
    const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    // 1536 bytes are already 1.5 here and print as "1.5 KiB". 1 GiB is divided three times in all,
    // ends at exactly 1 and prints without a decimal. The bound on `unit` stops at TiB, the last
    // entry.
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    if (value == std::round(value)) {
        std::snprintf(text, sizeof text, "%.0f %s", value, units[unit]);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    }
    return text;
}

std::vector<std::byte> read_file(const std::filesystem::path& path, std::uint64_t limit)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) throw FileError("cannot read " + quoted(path) + ": " + reason(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError("cannot read " + quoted(path) + ": " + reason(errno));
    if (!S_ISREG(info.st_mode)) {
        throw FileError("cannot read " + quoted(path) + ": it is " + kind_of(info.st_mode) + ", not a regular file");
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > limit) {
        throw FileError("cannot read " + quoted(path) + ": it is " + describe_size(size) + ", more than the " + describe_size(limit) +
                        " this program reads");
    }
    std::vector<std::byte> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    // read may deliver less than asked, so the loop goes on from `done`. Bytes appended after the
    // size was taken are not read, which keeps the result within `limit`.
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw FileError("cannot read " + quoted(path) + ": " + reason(errno));
        if (got == 0) break;  // the file shrank while we read it: keep what is there
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

void write_file(const std::filesystem::path& path, std::initializer_list<std::span<const std::byte>> parts, FileKind kind)
{
    const std::filesystem::path target = replacement_target(path);
    // Beside the target, because rename cannot cross file systems.
    std::filesystem::path temp = target;
    temp += ".XXXXXX";
    std::string name = temp.string();
    Descriptor fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.get() < 0) throw FileError("cannot write " + quoted(path) + ": " + reason(errno));
    // mkostemp has overwritten the X's in `name`; the unlink and the rename need the real name.
    temp = name;

    // Always throws, so no caller needs a return after it. `reason(errno)` is evaluated as the
    // argument, before unlink can change errno.
    auto fail = [&](const std::string& what) {
        ::unlink(temp.c_str());
        throw FileError("cannot write " + quoted(path) + ": " + what);
    };
    const mode_t wanted = kind == FileKind::Program ? 0777 : 0666;
    // mkostemp creates the file for its owner alone, so the usual mode is applied by hand: with a
    // umask of 022, data gets 0644 and a program 0755.
    if (::fchmod(fd.get(), wanted & ~current_umask()) != 0) fail(reason(errno));
    for (std::span<const std::byte> part : parts) {
        std::size_t done = 0;
        while (done < part.size()) {
            const ssize_t put = ::write(fd.get(), part.data() + done, part.size() - done);
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) fail(reason(errno));
            done += static_cast<std::size_t>(put);
        }
    }
    // A full disk may only show at the flush or the close (network and delayed-allocation file
    // systems); both are checked before the new file takes the old one's place.
    if (::fsync(fd.get()) != 0) fail(reason(errno));
    if (!fd.close()) fail(reason(errno));
    if (::rename(temp.c_str(), target.c_str()) != 0) fail(reason(errno));
}

}  // namespace platform
