// platform/private_folder.h: PrivateFolder, a folder of this process's own, removed with it.
//
// What it does: creates a new folder that only the user can enter (mode 0700, made by
// mkdtemp so no other process can have prepared it) under $XDG_RUNTIME_DIR, or under
// $TMPDIR or /tmp when that is unset or unusable, and writes whole files into it under names
// the caller makes. A file is created new (O_EXCL, never through a link) with mode 0600.
// The folder and everything written into it are removed when the object goes; the saver's
// termination signals end the main loop normally, so SIGTERM and SIGINT remove it too.
// What it does not do: take names from documents. A name is one path component of at most
// 64 characters from [A-Za-z0-9._-], not starting with a dot; anything else is refused.
//
// Depends on POSIX. Threading: one owner thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PrivateFolder {
public:
    // A new folder named "<prefix>-XXXXXX"; nothing (and `why` set) when none can be made.
    [[nodiscard]] static std::optional<PrivateFolder> create(std::string_view prefix, std::string* why = nullptr);

    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&& other) noexcept;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    // Writes `bytes` as the new file `name`, replacing an earlier file of ours with that name.
    // The file's path, or nothing (and `why` set) when the name is refused or the write failed;
    // a failed write leaves no file.
    [[nodiscard]] std::optional<std::filesystem::path> write(std::string_view name, std::span<const std::byte> bytes,
                                                             std::string* why = nullptr);

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    explicit PrivateFolder(std::filesystem::path path) : path_(std::move(path)) {}
    void remove_all();

    std::filesystem::path path_;      // empty after a move
    std::vector<std::string> files_;  // names written, for the removal
};

// True when `name` is acceptable to PrivateFolder::write.
[[nodiscard]] bool is_private_file_name(std::string_view name);

}  // namespace platform
