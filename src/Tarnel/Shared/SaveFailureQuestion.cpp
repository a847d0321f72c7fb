/*
 * Builds the message box on the heap, opens it without blocking and turns the button that closed
 * it into an Answer. The callback moves into the connection, so it lives as long as the box.
 */
#include "SaveFailureQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace SaveFailureQuestion {

QMessageBox* ask(QWidget* window, const QString& reason, std::function<void(Answer)> answered)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), QStringLiteral("Couldn't save: ") + reason,
                                QMessageBox::NoButton, window);
    QPushButton* tryAgain = box->addButton(QStringLiteral("Try Again"), QMessageBox::AcceptRole);
    QPushButton* discard = box->addButton(QStringLiteral("Discard Changes"), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(tryAgain);
    // Without a window there is nothing to be modal on, so the box blocks the whole application.
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, tryAgain, discard, answered = std::move(answered)] {
                         const QAbstractButton* clicked = box->clickedButton();
                         // Anything but the first two buttons, even no button at all, counts as
                         // keeping the edits.
                         answered(clicked == tryAgain  ? Answer::TryAgain
                                  : clicked == discard ? Answer::DiscardChanges
                                                       : Answer::KeepEditing);
                     });
    box->open();
    return box;
}

} // namespace SaveFailureQuestion
