/*
 * Supplies the editor that ignores every request, built on first use.
 */
#include "QuickEditor.h"

namespace {

class StandInQuickEditor final : public QuickEditor
{
public:
    void open(Screenshot&, const QImage&) override {}
};

} // namespace

QuickEditor& QuickEditor::standIn()
{
    static StandInQuickEditor editor;
    return editor;
}
