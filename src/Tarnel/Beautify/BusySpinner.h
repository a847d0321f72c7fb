#pragma once

// The small indeterminate spinner of tiles whose preview is not there yet (Qt has none). One timer
// turns every spinner of the process, and it runs only while some widget shows one: a widget
// asks for turns while it paints a spinner and stops asking once it paints something else, is
// hidden or is gone. GUI thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <vector>

class QPainter;
class QWidget;

class BusySpinner final : public QObject
{
    Q_OBJECT

public:
    static BusySpinner& shared();

    // Paints the spinner centred on `centre` and keeps `widget` repainting until it calls stop().
    void paint(QPainter& painter, QPointF centre, QWidget& widget);
    void stop(QWidget& widget);

    // Runs while some widget shows a spinner.
    bool isTurning() const { return m_timer.isActive(); }

private:
    BusySpinner();
    void turn();

    QTimer m_timer;
    QElapsedTimer m_clock;
    std::vector<QPointer<QWidget>> m_widgets;
};
