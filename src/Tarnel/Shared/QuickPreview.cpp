/*
 * Supplies the preview that stands in until another is installed, built on first use.
 */
#include "QuickPreview.h"

#include <QString>
#include <cstdio>

namespace {

class StandInQuickPreview final : public QuickPreview
{
public:
    void show(Screenshot&, const QImage&, QScreen*, const QString&) override {}
    void showMessage(const QString& text, QScreen*) override
    {
        // The text goes in as an argument, so a "%" in it is printed literally.
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::fflush(stderr);
    }
    void dismiss(bool) override {}
};

} // namespace

QuickPreview& QuickPreview::standIn()
{
    static StandInQuickPreview preview;
    return preview;
}
