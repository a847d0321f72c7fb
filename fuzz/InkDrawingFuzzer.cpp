// Feeds arbitrary bytes to the ink decoder. Whatever decodes must encode back to the very same
// bytes, report its bounds and draw without fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "QuilloryCore/Annotation/InkDrawing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<InkDrawing> drawing = InkDrawing::decode(bytes);
    if (!drawing)
        return 0;
    if (drawing->encode() != bytes)
        std::abort();
    drawing->bounds();
    drawing->render(QRectF(0, 0, 64, 64), 1);
    return 0;
}
