#pragma once

// The one application-wide state object: the view state of the main window (section, open
// screenshot, toast line, sheets, selection mode, selected ids, ids waiting for the move-to-trash
// confirmation), and the single door through which a fresh capture and a batch of imported images
// enter the library and reach the screen. It lives in Shared, below the features that read it (the
// capture hand-off, the editor's toasts, the preview card's "Show in Quillory"), so that none of
// them reaches up to the application's entry.
//
// GUI thread only. Every setter publishes only a real change (an empty toast text is a text, not
// none; `pendingTrash` compares in order). The hand-offs store synchronously, before anything is
// shown, and report nothing to their callers: failures are shown to the user.

#include "Tarnel/Shared/LibrarySection.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

class QScreen;
class Screenshot;
namespace LibraryService {
struct NewPicture;
}

class AppState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(LibrarySection section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(std::optional<QUuid> selectedID READ selectedID WRITE setSelectedID NOTIFY selectedIDChanged)
    Q_PROPERTY(std::optional<QString> toast READ toast NOTIFY toastChanged)
    Q_PROPERTY(bool showImport READ showImport WRITE setShowImport NOTIFY showImportChanged)
    Q_PROPERTY(bool showOnboarding READ showOnboarding WRITE setShowOnboarding NOTIFY showOnboardingChanged)
    Q_PROPERTY(bool isSelecting READ isSelecting WRITE setIsSelecting NOTIFY isSelectingChanged)
    Q_PROPERTY(QSet<QUuid> selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(QList<QUuid> pendingTrash READ pendingTrash WRITE setPendingTrash NOTIFY pendingTrashChanged)
    Q_PROPERTY(bool isAdopting READ isAdopting WRITE setIsAdopting NOTIFY isAdoptingChanged)

public:
    // Created on first use, never released.
    static AppState& shared();

    // The section the main window's grid shows.
    LibrarySection section() const { return m_section; }
    void setSection(LibrarySection section);
    // The screenshot open in the main window's editor; none shows the grid.
    std::optional<QUuid> selectedID() const { return m_selectedID; }
    void setSelectedID(const std::optional<QUuid>& id);
    // The main window's toast line; none hides it. Written only by flash().
    std::optional<QString> toast() const { return m_toast; }
    // Presents the import sheet.
    bool showImport() const { return m_showImport; }
    void setShowImport(bool show);
    // Pictures already in the picture folder are being taken into the library: an empty library is
    // not empty for long.
    bool isAdopting() const { return m_isAdopting; }
    void setIsAdopting(bool adopting);
    // Presents the onboarding sheet.
    bool showOnboarding() const { return m_showOnboarding; }
    void setShowOnboarding(bool show);
    // Multi-selection mode of the library grid, and the ids selected in it.
    bool isSelecting() const { return m_isSelecting; }
    void setIsSelecting(bool selecting);
    QSet<QUuid> selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection);
    // Ids waiting for the main window's move-to-trash confirmation.
    QList<QUuid> pendingTrash() const { return m_pendingTrash; }
    void setPendingTrash(const QList<QUuid>& ids);

    // Opens the main window or brings it forward (shows, raises and activates it). The main window
    // installs it whenever it is shown and never clears it; nobody observes it.
    void setOpenMainWindow(std::function<void()> open);

    // A captured image (its size in pixels) and the screen it was taken on, which may be null.
    // Stores it in the library, copies it when "autoCopy" is on, then opens the quick editor when
    // "openEditorAfterCapture" is on, else shows the quick preview when "showQuickPreview" is on,
    // else opens it in the main window with a toast. A capture that cannot be stored shows "Couldn't
    // save the screenshot: " and the reason on that screen, and nothing else happens.
    void didCapture(const QImage& image, QScreen* screen);

    // Images in the order the user gave them. Each is stored at one point per pixel; those that
    // cannot be read or stored are skipped silently. With at least one stored, the import sheet
    // closes and the last one opens in the main window; otherwise only a toast tells. The PNGs and
    // thumbnails are made away from the GUI thread, so this happens later, on the GUI thread; the
    // future finishes then.
    QFuture<void> importImages(const std::vector<QImage>& images);

    // Shows the text as the toast line until 2.5 s after the latest flash.
    void flash(const QString& message);

    // Makes the application regular, then opens the main window when one has been installed.
    void bringMainWindowForward();

Q_SIGNALS:
    void sectionChanged();
    void selectedIDChanged();
    void toastChanged();
    void showImportChanged();
    void isAdoptingChanged();
    void showOnboardingChanged();
    void isSelectingChanged();
    void selectionChanged();
    void pendingTrashChanged();

private:
    AppState();

    void setToast(const std::optional<QString>& toast);
    void showInMainWindow(const Screenshot& screenshot, const QString& message);
    void addImported(const QList<std::optional<LibraryService::NewPicture>>& pictures);

    LibrarySection m_section = LibrarySection::All;
    std::optional<QUuid> m_selectedID;
    std::optional<QString> m_toast;
    bool m_showImport = false;
    bool m_isAdopting = false;
    bool m_showOnboarding = false;
    bool m_isSelecting = false;
    QSet<QUuid> m_selection;
    QList<QUuid> m_pendingTrash;
    std::function<void()> m_openMainWindow;
    // Single-shot, named "toastTimer"; every flash restarts it, so an earlier flash never clears a
    // later text.
    QTimer m_toastTimer;
};
