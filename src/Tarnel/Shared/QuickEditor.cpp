#include "QuickEditor.h"

namespace {

class StandInQuickEditor final : public QuickEditor
{
public:
    void open(Screenshot&) override {}
};

StandInQuickEditor standIn;
QuickEditor* installed = nullptr;

} // namespace

QuickEditor& QuickEditor::shared()
{
    return installed ? *installed : standIn;
}

void QuickEditor::setShared(QuickEditor* editor)
{
    installed = editor;
}
