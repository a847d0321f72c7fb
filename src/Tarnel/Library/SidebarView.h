#pragma once

// The left column of the main window: a row to add images, the four library sections with the
// number of screenshots in each (none shown for 0), the three capture commands with the keys that
// press them now (none where none do), and a "Settings" button below the list.
//
// A click on a section shows that section and always closes the editor, also on the section
// already shown; the highlight follows AppState's section wherever it is changed. Add and the
// capture rows are commands, never highlighted: Add asks for the import sheet, a capture row starts
// its capture and changes neither the section nor the editor. The counts follow the records, and
// "Last 7 Days" also the clock (SectionFilterModel). GUI thread only.

#include "Tarnel/Capture/CaptureMode.h"
#include "Tarnel/Shared/LibrarySection.h"

#include <QWidget>
#include <functional>
#include <vector>

class HotkeyManager;
class QAbstractItemModel;
class QListView;
class QModelIndex;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class SectionFilterModel;

class SidebarView final : public QWidget
{
    Q_OBJECT

public:
    using StartCapture = std::function<void(CaptureMode)>;

    // `screenshots` lists every record (ScreenshotListModel) and must outlive the sidebar. Capture
    // rows call `startCapture` and show the keys `hotkeys` has bound, the Settings button calls
    // `openSettings`.
    SidebarView(QAbstractItemModel& screenshots, StartCapture startCapture,
                std::function<void()> openSettings, HotkeyManager& hotkeys, QWidget* parent = nullptr);
    // With the capture coordinator, the application's hot keys and the settings window.
    explicit SidebarView(QAbstractItemModel& screenshots, QWidget* parent = nullptr);

    QListView& list() const { return *m_list; }
    QPushButton& settingsButton() const { return *m_settings; }
    // The rows, for the list and its tests.
    QStandardItemModel& rows() const { return *m_rows; }

private:
    enum class RowKind
    {
        Add,
        Header,
        Section,
        Capture,
    };

    void addRow(RowKind kind, const QString& title, const QString& symbol, int value = 0);
    void countSection(LibrarySection section);
    void showBindings();
    void highlightSection();
    void rowClicked(const QModelIndex& index);
    QStandardItem* row(RowKind kind, int value) const;

    StartCapture m_startCapture;
    HotkeyManager& m_hotkeys;
    QStandardItemModel* m_rows;
    QListView* m_list;
    QPushButton* m_settings;
    std::vector<SectionFilterModel*> m_counts;
};
