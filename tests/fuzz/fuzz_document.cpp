// Fuzz target: arbitrary bytes as a scene document.
//
// The loader must either read a document or throw DocumentError; anything else (a crash, a
// sanitizer report, another exception, a hang, a huge allocation) is a finding. Until the scene
// classes exist it loads with the sample classes of tests/document, which cover every
// primitive, base levels, parameters and nested polymorphic lists; when the slide show and the
// resource manager are registered, load those instead.
#include <cstddef>
#include <cstdint>
#include <span>

#include "document/sample_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = [] {
        sample::register_sample_classes();
        return true;
    }();
    (void)registered;
    try {
        const auto bytes = std::as_bytes(std::span(data, size));
        using Loaded = sample::SampleDocument;
        const Loaded doc = document::load_document<sample::SampleRoot, sample::SampleResources>(bytes);
        // Whatever was read writes back to a document that reads and writes to the same bytes:
        // the writer and the reader are exact twins.
        const auto saved = document::save_document(*doc.root, *doc.resources);
        const Loaded again = document::load_document<sample::SampleRoot, sample::SampleResources>(saved);
        if (document::save_document(*again.root, *again.resources) != saved) __builtin_trap();
    } catch (const document::DocumentError&) {
    }
    return 0;
}
