/*
 * Builds the name-and-stamp keys and recognises module names. Resource keys are repeatable, a disk
 * key changes with the file's modification time, and an in-memory key is new on each request.
 */
#include "params/file_key.h"

#include "core/resource_ids.h"

#include <atomic>
#include <chrono>
#include <system_error>

namespace params {

bool FileKey::is_module() const
{
    const auto dot = name.rfind(u'.');
    if (dot == ds_string::npos) return false;
    const std::u16string_view extension = std::u16string_view(name).substr(dot);
    constexpr std::u16string_view kModule = u".dll";
    // Equal lengths keep kModule[i] in range below. "a.dll.bak" gives ".bak", which passes here
    // and fails at 'b'.
    if (extension.size() != kModule.size()) return false;
    for (std::size_t i = 0; i < extension.size(); ++i) {
        char16_t c = extension[i];
        // Folds ASCII letters only, so the result does not depend on the locale.
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != kModule[i]) return false;
    }
    return true;
}

FileKey FileKey::module_resource(ds_string module, std::int32_t resource_id)
{
    return FileKey{std::move(module), static_cast<std::int64_t>(resource_id)};
}

FileKey FileKey::authoring_resource(std::uint32_t resource_id)
{
    return module_resource(ds_string(core::resource_ids::authoring_module_u16), static_cast<std::int32_t>(resource_id));
}

FileKey FileKey::disk_file(const std::filesystem::path& path)
{
    // The error_code overload reports a missing file through `error` instead of throwing, leaving
    // the stamp at 0.
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    std::int64_t stamp = 0;
    if (!error) {
        const auto system_time = std::chrono::file_clock::to_sys(written);
        stamp = std::chrono::duration_cast<std::chrono::seconds>(system_time.time_since_epoch()).count();
    }
    return FileKey{path.u16string(), stamp};
}

FileKey FileKey::from_record(const document::FileRecord& record)
{
    if (record.resource_id != 0) return module_resource(record.module, record.resource_id);
    // Two calls with the same record give different keys, so a caller that needs to find the file
    // again must keep the first.
    return FileKey{record.file_name, next_sequence_number()};
}

std::int64_t FileKey::next_sequence_number()
{
    // Process-wide: names every file created in memory during this run; starts at 1.
    static std::atomic<std::int64_t> counter{0};
    // The atomic increment returns the new value, so concurrent callers never share a number.
    return ++counter;
}

}  // namespace params
