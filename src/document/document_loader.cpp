/*
 * Opens a document for reading and composes one for writing, both in the order header, root,
 * resources.
 */
#include "document/document_loader.h"

#include "document/buffer_writer.h"

namespace document {

// Members initialise in declaration order, each wrapping the one before; reading the header leaves
// the cursor at the root item.
DocumentReader::DocumentReader(std::span<const std::byte> bytes) : buffer_(bytes), stream_(buffer_), records_(stream_)
{
    if (bytes.empty()) throw DocumentError("the document is empty", 0);
    header_ = records_.read_string();
}

void DocumentReader::finish() const
{
    if (buffer_.ended()) throw DocumentError("the document ends before its last item", buffer_.offset());
}

std::vector<std::byte> save_document(const DS_IOF_Item& root, const DS_IOF_Item& resources)
{
    BufferWriter out;
    out.write_string(ds_string(kDocumentHeader));
    root.write(out);
    resources.write(out);
    return out.take();
}

}  // namespace document
