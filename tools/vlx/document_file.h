// vlx/document_file.h: the document a vlx command works on, read and checked the same way by
// every command.
//
// A document is read whole with the platform's limits (a regular file of at most 1 GiB, see
// platform/file_io.h), or is the program's embedded one. A Windows saver file is accepted
// wherever a document is: its document and resources are used (resources/scene_file.h). A document that loads but whose slide
// show holds no slides plays as a black screen: the commands warn about it on stderr and go on.
// Depends on platform/file_io.h, scene. Single-threaded.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "resources/scene_file.h"

namespace vlx {

// The document (or saver) named on the command line, or the embedded one when `path` is empty.
resources::SceneFile scene_file(const std::string& path);

// How a document is named in messages: its path, or "the embedded document".
std::string document_name(const std::string& path);

// Loads `document` (without a device) to make sure it is a playable document; throws
// std::runtime_error naming `name` and the reason when it is not, and warns when it has no
// slides.
void check_document(std::span<const std::byte> document, const std::string& name,
                    std::shared_ptr<resources::ResourceSources> sources = nullptr);

// The warning for a slide show without slides, on stderr.
void warn_no_slides(const std::string& name);

}  // namespace vlx
