#include "document/register_classes.h"

namespace document {

void register_document_classes()
{
    // Thread-safe once: the folders' registration functions run on the first call only.
    [[maybe_unused]] static const bool registered = [] {
        // One line per folder whose classes the document names, e.g. scene::register_classes().
        // Each registers its classes with document::register_class<Derived, Base>(u"Name").
        return true;
    }();
}

}  // namespace document
