/*
 * Turns the build's distribution text into an edition; current() does so on its first call and
 * returns the kept result from then on.
 */
#include "AppDistribution.h"

#include "QuilloryCore/Product/BuildInfo.h"

namespace AppDistribution {

Edition current()
{
    static const Edition fromBuild = edition(QString::fromUtf8(BuildInfo::QuilloryDistribution));
    return fromBuild;
}

Edition edition(const std::optional<QString>& distribution)
{
    return distribution && distribution->toLower() == QLatin1String("web") ? Edition::Direct
                                                                           : Edition::AppStore;
}

} // namespace AppDistribution
