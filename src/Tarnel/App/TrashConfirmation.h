#pragma once

// The main window's question before screenshots go to the Trash. Every "Move to Trash" only puts
// ids into AppState's pendingTrash; while that list is not empty this window-modal box asks, and
// whatever closes it empties the list again. Confirming moves the records (moveToTrash). GUI thread
// only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

class QAbstractItemModel;
class QMessageBox;
class QWidget;

class TrashConfirmation final : public QObject
{
    Q_OBJECT

public:
    // Asks over `window`. `screenshots` lists every record, newest first (ScreenshotListModel); both
    // must outlive the confirmation.
    TrashConfirmation(QWidget& window, const QAbstractItemModel& screenshots);
    ~TrashConfirmation() override;

    // "Move this screenshot to the Trash?" or "Move 5 screenshots to the Trash?".
    static QString question(qsizetype count);

    // Sets the trash flag of the records with these ids, newest first, saving after each. Closes the
    // editor when its record moved and leaves selection mode when any moved; the toast counts the
    // records moved, or says why a save failed (that record keeps its flag).
    void moveToTrash(const QList<QUuid>& ids);

private:
    void followPending();
    void ask();
    // The question and its note for that many screenshots.
    void describe(qsizetype count);
    void answered(bool confirmed);

    QWidget& m_window;
    const QAbstractItemModel& m_screenshots;
    QPointer<QMessageBox> m_box;
};
