#pragma once

// The import sheet's drop zone: a dashed rounded box that takes dragged image files or image data,
// turns to the accent colour with "Release to add" while such a drag is over it (faded over 150 ms),
// and hands a drop to the library's import. It holds the "Choose File…" button and the paste hint.
// GUI thread only.

#include <QWidget>

class QLabel;
class QPushButton;
class QVariantAnimation;

class ImportDropZone final : public QWidget
{
    Q_OBJECT

public:
    explicit ImportDropZone(QWidget* parent = nullptr);

    // An acceptable drag is over the zone.
    bool isTargeted() const { return m_targeted; }
    QPushButton& chooseButton() const { return *m_choose; }

Q_SIGNALS:
    void targetedChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setTargeted(bool targeted);
    void updateSymbol();

    QLabel* m_symbol;
    QLabel* m_prompt;
    QPushButton* m_choose;
    QVariantAnimation* m_highlight;
    bool m_targeted = false;
};
