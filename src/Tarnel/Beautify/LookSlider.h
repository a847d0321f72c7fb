#pragma once

// One slider row of the inspector: a label, a slider over a range of one field of the look, and the
// value as a percentage of the range. QSlider counts in whole steps, so the range is divided into
// 1000 of them (arrow keys move 10, Page Up and Down 100).
//
// Only the user's changes write the look (a drag, a key, the wheel, a click beside the handle), each
// as one assignment; showing the look's value never writes it back (a template's margin of 0.08
// sits at step 267, which reads back as 0.0801 and would change the look). The percentage is
// computed from the look's own value, not from the step.

#include "QuilloryCore/Look/BeautifyOptions.h"

#include <QWidget>

class EditorSession;
class PercentageLabel;
class QSlider;

class LookSlider final : public QWidget
{
    Q_OBJECT

public:
    using Field = double BeautifyOptions::*;

    // The slider is at most 360 pixels wide in the compact form.
    LookSlider(EditorSession& session, Field field, double lowest, double highest, const QString& label,
               bool compact, QWidget* parent = nullptr);

    static constexpr int steps = 1000;

private:
    void write(int step);
    void showLook();

    EditorSession& m_session;
    Field m_field;
    double m_lowest;
    double m_highest;
    QSlider* m_slider;
    PercentageLabel* m_percentage;
};
