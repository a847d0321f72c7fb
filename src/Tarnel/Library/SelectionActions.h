#pragma once

// The toolbar actions on the screenshots selected in the grid's selection mode. In the Trash:
// "Restore" and "Delete Permanently"; elsewhere: "Share", "Copy", "Favorite" (or "Unfavorite" when
// every selected one is a favourite) and "Move to Trash". Only the section's own actions are
// visible, and all are disabled while nothing is selected. They act on the selected records of the
// section shown, never on a selection left over from another one. GUI thread only.

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <vector>

class QAction;
class QWidget;
class Screenshot;
class SectionFilterModel;
class ShareMenu;

class SelectionActions final : public QObject
{
    Q_OBJECT

public:
    // `sectionModel` must outlive the actions; the permanent-delete confirmation opens on `window`.
    SelectionActions(SectionFilterModel& sectionModel, QWidget& window);

    // In toolbar order: Restore, Delete Permanently, Share, Copy, Favorite, Move to Trash.
    QList<QAction*> actions() const;
    QAction& favoriteAction() const { return *m_favorite; }

    // The selected records of the section shown, newest first.
    std::vector<Screenshot*> selectedShots() const;

private:
    void update();
    void selectedRowsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                             const QList<int>& roles);
    bool allFavorite(const std::vector<Screenshot*>& shots) const;
    void restore();
    void deletePermanently();
    void share();
    void copy();
    void toggleFavorites();
    void moveToTrash();
    QAction* makeAction(const QString& symbol, const QString& title, void (SelectionActions::*slot)());

    SectionFilterModel& m_sectionModel;
    QWidget& m_window;
    QAction* m_restore;
    QAction* m_delete;
    QAction* m_share;
    QAction* m_copy;
    QAction* m_favorite;
    QAction* m_trash;
    QPointer<ShareMenu> m_shareMenu;
};
