#pragma once

// A text in one font and colour, wrapped at word boundaries to the width the layout gives it, in at
// most a number of lines: the last line shown ends with an ellipsis when text is left over. Its
// height follows its width, so a layout makes room for the lines it needs. GUI thread only.

#include <QColor>
#include <QStringList>
#include <QWidget>

class ElidedTextLabel final : public QWidget
{
    Q_OBJECT

public:
    // No limit when `maximumLines` is 0.
    ElidedTextLabel(const QFont& font, const QColor& colour, int maximumLines, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    // The lines shown at this width.
    QStringList lines(int width) const;

    // As wide as the text on one line, and as narrow as its longest word.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textWidth(const QString& text) const;
    int linesHeight(int count) const;

    QString m_text;
    QColor m_colour;
    int m_maximumLines;
};
