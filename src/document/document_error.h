// document/document_error.h: the one error a document load throws.
//
// Thrown when a document cannot be read as a whole: no bytes, a document that ends before its
// last item, a class name no reader is registered for, records nested or repeated beyond the
// reader's limits. The message says what and the byte offset where. Callers that run the saver
// turn it into the shell's ERR_MEDIA; tools print what() and stop.
// Depends on the standard library only.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace document {

class DocumentError : public std::runtime_error {
public:
    DocumentError(const std::string& what, std::size_t offset)
        : std::runtime_error(what + " (at byte " + std::to_string(offset) + ")"), offset_(offset)
    {
    }

    // Bytes of the document consumed when the problem was found.
    [[nodiscard]] std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
};

}  // namespace document
