#pragma once

// Text that stands back from the primary text: in the secondary colour of the interface style, in
// the font given (captions, details, shortcut texts, the version label).

#include <QLabel>

class SecondaryLabel final : public QLabel
{
    Q_OBJECT

public:
    SecondaryLabel(const QString& text, const QFont& font, QWidget* parent = nullptr);
};
