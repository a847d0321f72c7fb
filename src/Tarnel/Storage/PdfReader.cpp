#include "PdfReader.h"

#include "QuilloryCore/Plugins/PluginLibrary.h"

namespace PdfReader {

std::optional<QImage> readFirstPage(const QString& path, std::chrono::milliseconds renderLimit)
{
    static ReadFirstPage* const read = PluginLibrary::function<ReadFirstPage>(pluginName, readSymbol);
    if (!read)
        return std::nullopt;
    return read(path, renderLimit);
}

} // namespace PdfReader
