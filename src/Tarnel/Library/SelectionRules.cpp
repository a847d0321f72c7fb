/*
 * Resets or narrows the selection held in the shared AppState: by a lasting signal connection when
 * the section changes, and on request against the rows of a model.
 */
#include "SelectionRules.h"

#include "Tarnel/Library/ScreenshotListModel.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Storage/Screenshot.h"

namespace SelectionRules {

void followSectionChanges()
{
    // The initializer of a local static runs once, which keeps later calls from adding a second
    // connection.
    static const bool connected = [] {
        AppState& state = AppState::shared();
        QObject::connect(&state, &AppState::sectionChanged, &state, [&state] {
            state.setIsSelecting(false);
            state.setSelection({});
        });
        return true;
    }();
    Q_UNUSED(connected);
}

void pruneTo(const QAbstractItemModel& sectionModel)
{
    AppState& state = AppState::shared();
    if (state.selection().isEmpty())
        return;
    QSet<QUuid> shown;
    for (int row = 0; row < sectionModel.rowCount(); ++row) {
        if (const Screenshot* record = ScreenshotListModel::screenshot(sectionModel.index(row, 0)))
            shown.insert(record->id());
    }
    // With A and B selected and rows for B and C, only B stays selected; a model without rows
    // empties the selection.
    state.setSelection(state.selection() & shown);
}

} // namespace SelectionRules
