// document/ds_string.h: the text type of scene documents.
//
// Documents store text as UTF-16 code units, and class names are compared code unit by code
// unit, so the engine keeps document text as UTF-16 (`ds_string`) and converts only at the
// edges (messages, file names, tools). Conversions replace invalid sequences with U+FFFD.
// Depends on the standard library only. Pure functions, safe from any thread.
#pragma once

#include <string>
#include <string_view>

using ds_string = std::u16string;

namespace document {

[[nodiscard]] std::string to_utf8(std::u16string_view text);
[[nodiscard]] ds_string from_utf8(std::string_view text);

}  // namespace document
