// support/module_picture_document.h: a document of one slide whose layer shows a picture of
// the authoring tool's module by key, for tests of where module keys are answered from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_support {

// The slide shows module picture `id` from the start, without a camera; the document embeds
// `embedded` as its copy of that picture when it is not empty.
std::vector<std::byte> module_picture_document(std::int32_t id, const std::vector<std::byte>& embedded = {});

}  // namespace test_support
