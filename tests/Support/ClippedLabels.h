#pragma once

// The labels under a widget that show less than their text: a wrapping label lower than the height
// its width needs, or a one-line label narrower than its text or lower than its line.

#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <string>

// The clipped labels shown under `root`, each as its text and size; empty when none is clipped.
inline std::string clippedLabels(const QWidget& root)
{
    QStringList found;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&root) || label->text().isEmpty())
            continue;
        const QSize size = label->size();
        const QSize needed =
            label->wordWrap() ? QSize(0, label->heightForWidth(size.width())) : label->minimumSizeHint();
        if (size.width() < needed.width() || size.height() < needed.height())
            found << QStringLiteral("\"%1\" %2×%3").arg(label->text()).arg(size.width()).arg(size.height());
    }
    return found.join(QStringLiteral(", ")).toStdString();
}
