/*
 * Fills a menu for one record, choosing between two sets of items by whether the record is in the
 * trash. addItem() ties each item to its record through a weak pointer and calls the given action
 * when the item is chosen. The actions pass the work on to the library, clipboard and desktop
 * services or leave a request in AppState; changeFlag() turns a failed flag change into a toast.
 */
#include "ScreenshotContextMenu.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Library/PermanentDeletion.h"
#include "Tarnel/Shared/AppState.h"
#include "Tarnel/Shared/DesktopOpenings.h"
#include "Tarnel/Storage/ClipboardService.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QMenu>
#include <QPointer>
#include <functional>

namespace {

// An item that acts on its record only while the record lives.
void addItem(QMenu& menu, const QString& title, Screenshot& screenshot,
             std::function<void(Screenshot&)> action)
{
    // The menu owns the action and is the connection's context, so the closure and all it captured
    // go away with the menu.
    QObject::connect(menu.addAction(title), &QAction::triggered, &menu,
                     [record = QPointer<Screenshot>(&screenshot), action = std::move(action)] {
                         if (record)
                             action(*record);
                     });
}

// A flag change that the store could not keep has been put back: say so, and nothing else.
void changeFlag(const std::function<void()>& change)
{
    // The exception has to end here: this runs inside a slot, and Qt does not support exceptions
    // thrown through a signal's emission.
    try {
        change();
    } catch (const QuilloryError& error) {
        AppState::shared().flash(QStringLiteral("Couldn't save: ") + error.description());
    }
}

void copyImage(const Screenshot& screenshot)
{
    // Only a successful copy is announced here.
    if (ClipboardService::shared().copyPictureFile(screenshot.filePath()))
        AppState::shared().flash(QStringLiteral("Copied to clipboard"));
}

void populateTrashed(QMenu& menu, Screenshot& screenshot, QWidget* window)
{
    // The inner lambda may capture by reference because changeFlag() calls it before returning.
    addItem(menu, QStringLiteral("Restore"), screenshot,
            [](Screenshot& record) { changeFlag([&] { LibraryService::restore(record); }); });
    // The window is held weakly too. If it is gone by the time the item is chosen, confirm()
    // receives null and opens an application-modal box without a parent.
    addItem(menu, QStringLiteral("Delete Permanently"), screenshot,
            [window = QPointer<QWidget>(window)](Screenshot& record) {
                // Returns at once with nothing deleted; the deletion follows from the box's
                // button.
                PermanentDeletion::confirm(window, {&record});
            });
}

void populateKept(QMenu& menu, Screenshot& screenshot)
{
    addItem(menu, QStringLiteral("Open in Editor"), screenshot,
            [](Screenshot& record) { AppState::shared().setSelectedID(record.id()); });
    addItem(menu, QStringLiteral("Copy Image"), screenshot, copyImage);
    addItem(menu, QStringLiteral("Show in File Manager"), screenshot,
            [](Screenshot& record) { DesktopOpenings::revealFiles({record.filePath()}); });
    // The item does what its title says, whatever the flag has become since the menu was built.
    const bool favorite = screenshot.isFavorite();
    addItem(menu, favorite ? QStringLiteral("Remove from Favorites") : QStringLiteral("Add to Favorites"),
            screenshot, [favorite](Screenshot& record) {
                changeFlag([&] { LibraryService::setFavorite(record, !favorite); });
            });
    menu.addSeparator();
    // The record is not touched here: its id is only left in AppState as a pending request.
    addItem(menu, QStringLiteral("Move to Trash…"), screenshot,
            [](Screenshot& record) { AppState::shared().setPendingTrash({record.id()}); });
}

} // namespace

namespace ScreenshotContextMenu {

void populate(QMenu& menu, Screenshot& screenshot, QWidget* window)
{
    if (screenshot.isTrashed())
        populateTrashed(menu, screenshot, window);
    else
        populateKept(menu, screenshot);
}

} // namespace ScreenshotContextMenu
