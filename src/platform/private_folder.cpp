/*
 * Keeps a temporary folder whose lifetime is tied to one object, and writes files into it under
 * restricted names. Creation picks a base directory and makes a unique folder there; each write
 * records its name, and removal goes through those recorded names. An empty path marks an object
 * that owns no folder, so moving from one leaves nothing for its destructor to delete.
 */
#include "platform/private_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// A base folder that exists and is a directory we can write into.
bool usable_base(const char* dir)
{
    // An unset variable arrives as null. A relative path is refused because its meaning would
    // change with the working directory.
    if (dir == nullptr || dir[0] != '/') return false;
    struct stat info {};
    return ::stat(dir, &info) == 0 && S_ISDIR(info.st_mode) && ::access(dir, W_OK | X_OK) == 0;
}

}  // namespace

bool is_private_file_name(std::string_view name)
{
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    });
}

std::optional<PrivateFolder> PrivateFolder::create(std::string_view prefix, std::string* why)
{
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    if (!usable_base(base)) base = std::getenv("TMPDIR");
    // The last resort is not tested beforehand; if it is unusable, mkdtemp fails and its reason is
    // reported.
    if (!usable_base(base)) base = "/tmp";
    std::string pattern = std::string(base) + "/" + std::string(prefix) + "-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so afterwards the string holds the real
    // path.
    if (::mkdtemp(pattern.data()) == nullptr) {  // creates it with mode 0700
        if (why != nullptr) *why = "cannot create a folder in '" + std::string(base) + "': " + std::strerror(errno);
        return std::nullopt;
    }
    return PrivateFolder(std::filesystem::path(pattern));
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept : path_(std::exchange(other.path_, {})), files_(std::move(other.files_)) {}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept
{
    if (this != &other) {
        // The folder already owned has to go first, or its path would be lost and the folder left
        // behind.
        remove_all();
        path_ = std::exchange(other.path_, {});
        files_ = std::move(other.files_);
    }
    return *this;
}

PrivateFolder::~PrivateFolder() { remove_all(); }

void PrivateFolder::remove_all()
{
    if (path_.empty()) return;
    // rmdir removes only an empty directory, so the files go first. Anything in there that write()
    // did not record keeps the folder alive.
    for (const std::string& name : files_) ::unlink((path_ / name).c_str());
    ::rmdir(path_.c_str());
    path_.clear();
    files_.clear();
}

std::optional<std::filesystem::path> PrivateFolder::write(std::string_view name, std::span<const std::byte> bytes, std::string* why)
{
    auto fail = [&](const std::string& reason) -> std::optional<std::filesystem::path> {
        if (why != nullptr) *why = reason;
        return std::nullopt;
    };
    if (path_.empty()) return fail("the folder is gone");
    if (!is_private_file_name(name)) return fail("'" + std::string(name) + "' is not a name of ours");
    const std::filesystem::path file = path_ / std::string(name);
    ::unlink(file.c_str());  // an earlier file of ours with that name; nothing else can be in here
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail("cannot create '" + file.string() + "': " + std::strerror(errno));
    // Recorded before any data is written and only once per name, so replacing a file does not
    // grow the list.
    if (std::find(files_.begin(), files_.end(), name) == files_.end()) files_.emplace_back(name);
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    std::size_t left = bytes.size();
    while (left > 0) {
        // May accept fewer bytes than asked, so the loop advances by the returned count. An
        // interrupted call is simply repeated.
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Taken before close and unlink, either of which may change errno.
            const std::string reason = std::strerror(errno);
            ::close(fd);
            ::unlink(file.c_str());
            return fail("cannot write '" + file.string() + "': " + reason);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        ::unlink(file.c_str());
        return fail("cannot write '" + file.string() + "': " + std::strerror(errno));
    }
    return file;
}

}  // namespace platform
