/*
 * Turns the picture loader's verdict on embedded image bytes into an exception that names the file
 * and its place in the description. check_pictures() walks an entry's records, works out a name
 * for each and hands those with bytes to check_picture(), so the first bad picture ends the walk.
 */
#include "picture_check.h"

#include <stdexcept>

#include "resources/picture_loader.h"

namespace vlx {

void check_picture(std::span<const std::byte> bytes, const std::string& file, const std::string& place)
{
    const std::string problem = resources::picture_problem(bytes);
    if (!problem.empty()) throw std::runtime_error(place + ": picture '" + file + "' cannot be used: " + problem);
}

void check_pictures(const nlohmann::json& entry, const std::vector<document::FileRecord>& records, const std::string& place)
{
    const nlohmann::json* files = entry.is_object() && entry.contains("files") ? &entry["files"] : nullptr;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].data.empty()) continue;
        // Records and "files" items are paired by index. Where the list is absent, shorter or has
        // no text under "file", the message uses the index instead, such as "#2" for the third
        // record.
        const nlohmann::json* item = files != nullptr && i < files->size() ? &(*files)[i] : nullptr;
        const std::string file = item != nullptr && item->contains("file") && (*item)["file"].is_string()
                                     ? (*item)["file"].get<std::string>()
                                     : "#" + std::to_string(i);
        check_picture(records[i].data, file, place + ".files[" + std::to_string(i) + "]");
    }
}

}  // namespace vlx
