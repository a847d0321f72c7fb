#pragma once

// Keeps the library's selection consistent with what can be seen. Any change of section leaves
// selection mode and empties the selection, also while the editor is shown and no grid exists, so
// that reaction is connected once for the life of the process rather than to a grid. And the
// selection holds only records of the section shown: the grid prunes it when it is made and
// whenever the section's rows change (records hidden by the search stay selected). GUI thread only.

class QAbstractItemModel;

namespace SelectionRules {

// Connects the reset to AppState::sectionChanged; later calls do nothing.
void followSectionChanges();

// Drops from AppState::selection every id that no row of `sectionModel` holds.
void pruneTo(const QAbstractItemModel& sectionModel);

} // namespace SelectionRules
