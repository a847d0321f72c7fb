#pragma once

// A short note laid over a picture: a symbol and one line of caption text on a capsule of the
// regular material. It takes no pointer input, so whatever lies under it stays usable.

#include <QIcon>
#include <QWidget>

class CapsuleNote final : public QWidget
{
    Q_OBJECT

public:
    CapsuleNote(const QString& symbol, const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QIcon m_icon;
    const QString m_text;
};
