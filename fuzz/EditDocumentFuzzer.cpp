// Feeds arbitrary bytes to the edit document's reader, which reads files a user or another version
// may have changed. Besides memory errors it checks that whatever reads as a document is written
// again and reads back as the same document, unknown entries included.

#include "QuilloryCore/Document/EditDocument.h"
#include "QuilloryCore/Document/JSONScan.h"
#include "QuilloryCore/QuilloryError.h"

#include <QByteArrayView>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

std::optional<EditDocument> decoded(QByteArrayView bytes)
{
    try {
        return EditDocument::decode(bytes);
    } catch (const QuilloryError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    (void)JSONScan::array("layers", bytes);
    const std::optional<EditDocument> document = decoded(bytes);
    if (!document)
        return 0;
    (void)document->annotationLayers();
    (void)document->beautifyOptions();
    // A document that was read holds only finite numbers, so writing it cannot fail.
    const std::optional<EditDocument> again = decoded(document->encoded());
    if (again != document)
        std::abort();
    return 0;
}
