#pragma once

// A widget that takes the keyboard focus and counts the V keys that reach it: what a paste the
// application did not intercept would reach.

#include <QKeyEvent>
#include <QWidget>

class KeyRecorder : public QWidget
{
public:
    explicit KeyRecorder(QWidget* parent = nullptr, Qt::WindowFlags flags = {}) : QWidget(parent, flags)
    {
        setFocusPolicy(Qt::StrongFocus);
        resize(160, 100);
    }
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys += event->key() == Qt::Key_V; }
};
