#pragma once

// The file dialog that picks images: one "Images (…)" filter with the pattern of every format the
// image readers take, so that PNG and JPEG files show at once (a list of one filter per type would
// start on whichever type sorts first), opened in the user's pictures folder. GUI thread only.

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

namespace ImageFileDialog {

// "Images (*.png *.jpg … *.heic *.heif)", followed by the patterns of `moreFormats` (such as "pdf")
// that are not in it yet.
QString nameFilter(const QStringList& moreFormats = {});

// A new dialog over `parent` that deletes itself when closed; not shown yet.
QFileDialog* create(QWidget* parent, const QString& title, QFileDialog::FileMode mode,
                    const QStringList& moreFormats = {});

} // namespace ImageFileDialog
