#pragma once

// One tool of the inspector's palette: the tool's symbol and name on a full-width rounded row,
// filled with the accent colour while the tool is the selected one. The whole row takes clicks,
// not only its symbol and text. It is not checkable: the palette's host decides the selected tool
// and tells each row.

#include "QuilloryCore/Annotation/AnnotationTool.h"

#include <QAbstractButton>
#include <QIcon>

class ToolRowButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ToolRowButton(AnnotationTool tool, QWidget* parent = nullptr);

    AnnotationTool tool() const { return m_tool; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const AnnotationTool m_tool;
    const QIcon m_icon;
    bool m_selected = false;
};
