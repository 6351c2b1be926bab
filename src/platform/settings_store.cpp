#include "platform/settings_store.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

constexpr std::string_view root_name = "HKEY_CURRENT_USER";

// Group name of a key: the root followed by the path's non-empty parts.
std::string group_of(std::string_view key)
{
    std::string group(root_name);
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string_view::npos) end = key.size();
        if (end > start) {
            group += '\\';
            group.append(key.substr(start, end - start));
        }
        start = end + 1;
    }
    return group;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> raw_value(GKeyFile* file, std::string_view key, std::string_view name)
{
    const std::string group = group_of(key);
    const std::string value_name(name);
    gchar* value = g_key_file_get_value(file, group.c_str(), value_name.c_str(), nullptr);
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    g_free(value);
    return text;
}

// Settings files are a few dozen lines; anything far larger is not ours to repair line by line.
constexpr std::size_t max_repaired_lines = 1000;

bool parses(GKeyFile* file, const std::string& text)
{
    return g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_KEEP_COMMENTS, nullptr) != FALSE;
}

// Loads a file that GLib rejects as a whole: every line that can be read is kept, and a line
// that cannot is kept as a comment, so that saving writes the user's other settings and the
// damaged text back instead of dropping them. Returns the 1-based numbers of the lines set aside.
std::vector<std::size_t> load_line_by_line(GKeyFile* file, const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream whole;
    whole << in.rdbuf();
    std::istringstream lines(whole.str());
    std::vector<std::size_t> skipped;
    std::string accepted;
    std::string line;
    for (std::size_t number = 1; std::getline(lines, line); ++number) {
        if (number > max_repaired_lines) return {};
        std::string attempt = accepted + line + '\n';
        if (parses(file, attempt)) {
            accepted = std::move(attempt);
        } else {
            accepted += '#' + line + '\n';
            skipped.push_back(number);
        }
    }
    if (!parses(file, accepted)) return {};
    return skipped;
}

}  // namespace

std::filesystem::path SettingsStore::default_path()
{
    std::filesystem::path base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
        base = config;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        base = std::filesystem::path(home) / ".config";
    } else {
        base = g_get_user_config_dir();
    }
    return base / "vistaloom" / "settings.ini";
}

SettingsStore::SettingsStore(std::filesystem::path file) : path_(std::move(file)), file_(g_key_file_new())
{
    GError* error = nullptr;
    if (g_key_file_load_from_file(file_, path_.c_str(), G_KEY_FILE_KEEP_COMMENTS, &error)) return;
    const bool damaged = error != nullptr && error->domain == G_KEY_FILE_ERROR;
    g_clear_error(&error);
    g_key_file_free(file_);
    file_ = g_key_file_new();
    // A missing or unreadable file reads as empty. A damaged one keeps what can be read: one
    // bad line must not cost the user every other setting at the next save.
    if (!damaged) return;
    skipped_lines_ = load_line_by_line(file_, path_);
    if (skipped_lines_.empty()) {
        g_key_file_free(file_);
        file_ = g_key_file_new();
        std::fprintf(stderr, "%s: the settings file cannot be read; using the defaults\n", path_.c_str());
        return;
    }
    std::string lines;
    for (const std::size_t number : skipped_lines_) lines += (lines.empty() ? "" : ", ") + std::to_string(number);
    std::fprintf(stderr, "%s: skipped unreadable line%s %s; they are kept as comments when settings are saved\n", path_.c_str(),
                 skipped_lines_.size() == 1 ? "" : "s", lines.c_str());
}

SettingsStore::~SettingsStore() { g_key_file_free(file_); }

bool SettingsStore::has_key(std::string_view key) const { return g_key_file_has_group(file_, group_of(key).c_str()) != FALSE; }

void SettingsStore::create_key(std::string_view key)
{
    const std::string group = group_of(key);
    if (g_key_file_has_group(file_, group.c_str())) return;
    // GKeyFile has no call that adds an empty group; a value set and removed again leaves one.
    g_key_file_set_value(file_, group.c_str(), "-", "");
    g_key_file_remove_key(file_, group.c_str(), "-", nullptr);
}

std::optional<std::uint32_t> SettingsStore::read_dword(std::string_view key, std::string_view name) const
{
    const auto text = raw_value(file_, key, name);
    constexpr std::string_view prefix = "dword:";
    if (!text || text->size() != prefix.size() + 8 || text->compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (std::size_t i = prefix.size(); i < text->size(); ++i) {
        const int digit = hex_digit((*text)[i]);
        if (digit < 0) return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::optional<std::vector<std::uint8_t>> SettingsStore::read_binary(std::string_view key, std::string_view name) const
{
    const auto text = raw_value(file_, key, name);
    constexpr std::string_view prefix = "hex:";
    if (!text || text->compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::size_t i = prefix.size();
    while (i < text->size()) {
        if (i + 2 > text->size()) return std::nullopt;
        const int high = hex_digit((*text)[i]);
        const int low = hex_digit((*text)[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
        if (i < text->size()) {
            if ((*text)[i] != ',') return std::nullopt;
            ++i;
        }
    }
    return bytes;
}

void SettingsStore::write_dword(std::string_view key, std::string_view name, std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", value);
    const std::string value_name(name);
    g_key_file_set_value(file_, group_of(key).c_str(), value_name.c_str(), text);
}

void SettingsStore::write_binary(std::string_view key, std::string_view name, std::span<const std::uint8_t> bytes)
{
    std::string text = "hex:";
    char pair[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(pair, sizeof pair, i == 0 ? "%02x" : ",%02x", bytes[i]);
        text += pair;
    }
    const std::string value_name(name);
    g_key_file_set_value(file_, group_of(key).c_str(), value_name.c_str(), text.c_str());
}

bool SettingsStore::save()
{
    std::error_code error;
    std::filesystem::create_directories(path_.parent_path(), error);
    if (error) return false;
    return g_key_file_save_to_file(file_, path_.c_str(), nullptr) != FALSE;
}

std::string join_key(std::string_view parent, std::string_view child)
{
    std::string key(parent);
    if (!key.empty() && key.back() != '\\') key += '\\';
    key.append(child);
    return key;
}

}  // namespace platform
