// vlx/picture_check.h: compose refuses pictures the player could not show.
//
// A picture that does not decode (a text file renamed .png, a truncated JPEG, a picture larger
// than the readers accept) would be embedded without a word and then play as black. compose
// checks every picture it embeds with the player's own decoders and stops with the file, its
// place in the description and the reason.
// Depends on nlohmann-json, document file records, scene/picture_loader.h. Single-threaded.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/stream_values.h"

namespace vlx {

// Throws std::runtime_error "PLACE: picture 'FILE' cannot be used: REASON" when `bytes` are
// not a picture the player can show.
void check_picture(std::span<const std::byte> bytes, const std::string& file, const std::string& place);

// Checks each file of an image entry of a description, `entry` being the entry's JSON (its
// "files" list names the files) and `records` the files read from it. Files without bytes
// (module resources) are not checked.
void check_pictures(const nlohmann::json& entry, const std::vector<document::FileRecord>& records, const std::string& place);

}  // namespace vlx
