/*
 * Looks the plugin's decoder up once and keeps the result, so after a failed lookup later reads
 * return nothing.
 */
#include "HeifReader.h"

#include "QuilloryCore/Plugins/PluginLibrary.h"

namespace HeifReader {

std::optional<QImage> read(const QString& path)
{
    static Read* const decode = PluginLibrary::function<Read>(pluginName, readSymbol);
    QImage picture;
    if (!decode || !decode(path, &picture))
        return std::nullopt;
    return picture;
}

} // namespace HeifReader
