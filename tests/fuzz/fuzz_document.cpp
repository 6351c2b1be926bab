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
        const auto doc = document::load_document<sample::SampleRoot, sample::SampleResources>(bytes);
        // What was read must write back: exercises the writer on whatever the reader made.
        (void)document::save_document(*doc.root, *doc.resources);
    } catch (const document::DocumentError&) {
    }
    return 0;
}
