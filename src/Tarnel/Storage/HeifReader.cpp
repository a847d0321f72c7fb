#include "HeifReader.h"

#include "QuilloryCore/Plugins/PluginLibrary.h"

namespace HeifReader {

std::optional<QImage> read(const QString& path)
{
    static Read* const decode = PluginLibrary::function<Read>(pluginName, readSymbol);
    if (!decode)
        return std::nullopt;
    return decode(path);
}

} // namespace HeifReader
