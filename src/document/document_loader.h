// document/document_loader.h: reading and writing a whole scene document.
//
// A document is a header string ("VLX v 4.0.0", read and not compared), the root item and the
// resource manager item, each a fixed-class record. The loader is a template over those two
// classes so that the scene and resource layers plug their classes in without this file
// knowing them:
//     auto doc = document::load_document<DS_SlideShow_Light, DS_DocResManager>(bytes);
// The bytes come from the caller (the embedded resource, a file); the loader neither finds
// nor keeps them: everything read is copied out.
//
// Failure: load_document throws DocumentError (document/document_error.h) for empty input, a
// top-level item whose class name is empty (no item at all: a file of zeros), a document that
// ends before its last item, and every error of RecordReader; it never reads
// outside `bytes`. Objects made before the error are destroyed. The saver turns the error into
// ERR_MEDIA. The classes must be registered before the first load (the application does it,
// app/register_document_classes.h); a class the registry does not know stops the load.
//
// Depends on document/record_reader.h, document/record_writer.h. One load per thread at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "document/ds_iof_item.h"
#include "document/record_reader.h"

namespace document {

inline constexpr std::u16string_view kDocumentHeader = u"VLX v 4.0.0";

template <class Root, class Resources>
struct Document {
    std::unique_ptr<Root> root;
    std::unique_ptr<Resources> resources;
};

// The reading state of one load: the bytes' cursor, the stream over it and the record reader.
// Constructing it checks the input and reads the header; finish() reports a short document.
class DocumentReader {
public:
    explicit DocumentReader(std::span<const std::byte> bytes);
    DocumentReader(const DocumentReader&) = delete;
    DocumentReader& operator=(const DocumentReader&) = delete;

    [[nodiscard]] RecordReader& records() { return records_; }
    [[nodiscard]] const ds_string& header() const { return header_; }
    void finish() const;

private:
    ResourceBuffer buffer_;
    DS_IOF_R<ResourceBuffer> stream_;
    RecordReader records_;
    ds_string header_;
};

template <RecordClass Root, RecordClass Resources>
Document<Root, Resources> load_document(std::span<const std::byte> bytes)
{
    DocumentReader reader(bytes);
    Document<Root, Resources> document;
    document.root = reader.records().read_fixed<Root>("slide show");
    document.resources = reader.records().read_fixed<Resources>("resource manager");
    reader.finish();
    return document;
}

// The header, then the two items' records.
[[nodiscard]] std::vector<std::byte> save_document(const DS_IOF_Item& root, const DS_IOF_Item& resources);

}  // namespace document
