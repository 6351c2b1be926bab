// platform/settings_store.h: the per-user settings store that stands in for the registry.
//
// Depends on GLib (GKeyFile). One text file, $XDG_CONFIG_HOME/vistaloom/settings.ini
// ($HOME/.config when the variable is unset). Each registry key is a group named by its full
// path under HKEY_CURRENT_USER, e.g.
//     [HKEY_CURRENT_USER\Software\Quillmark\Vistaloom Maker\Screensaver\Screen 1]
//     Leave Black=dword:00000000
//     Adapter ID=hex:1f,8b,...
// with 32-bit values and byte strings written the way regedit exports them, so a user can read
// and edit the file. Key paths and value names are the ones the saver uses, unchanged. A value
// of the wrong type or form reads as missing; a missing or unreadable file reads as empty. A
// file with lines that are not key-file lines keeps every line that is: the others are named
// once on stderr and kept as comments, so the next save loses nothing the user wrote.
// save() replaces the file atomically (write to a temporary file, then rename), so a crash
// never leaves half a file. Failures are reported by return value only; the caller keeps its
// defaults, as it would with a registry that cannot be read.
//
// Threading: one store per thread; the file itself is not locked against other processes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GKeyFile GKeyFile;

namespace platform {

class SettingsStore {
public:
    // The user's store file (see above); does not create anything.
    [[nodiscard]] static std::filesystem::path default_path();

    // Loads `file` if it exists and parses; otherwise starts empty.
    explicit SettingsStore(std::filesystem::path file = default_path());
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // `key` is a registry path below HKEY_CURRENT_USER ("Software\\Quillmark\\...\\Screen 1");
    // doubled and trailing backslashes do not matter.
    [[nodiscard]] bool has_key(std::string_view key) const;
    void create_key(std::string_view key);

    [[nodiscard]] std::optional<std::uint32_t> read_dword(std::string_view key, std::string_view name) const;
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> read_binary(std::string_view key, std::string_view name) const;
    // Writes create the key when absent. They change memory only; save() makes them last.
    void write_dword(std::string_view key, std::string_view name, std::uint32_t value);
    void write_binary(std::string_view key, std::string_view name, std::span<const std::uint8_t> bytes);

    // Atomically replaces the file with the current contents, creating its folder. False when
    // the file cannot be written.
    bool save();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // 1-based numbers of the lines that could not be read when the file was loaded.
    [[nodiscard]] const std::vector<std::size_t>& skipped_lines() const { return skipped_lines_; }

private:
    std::filesystem::path path_;
    std::vector<std::size_t> skipped_lines_;
    GKeyFile* file_ = nullptr;
};

// The registry path joined with a sub-key ("...\\Screensaver\\" + "Screen 1").
[[nodiscard]] std::string join_key(std::string_view parent, std::string_view child);

}  // namespace platform
