#pragma once

// A quick preview that writes each call into a log the test reads, one line per call, and keeps
// what it was last shown.

#include "Tarnel/Shared/QuickPreview.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QImage>
#include <QStringList>
#include <QUuid>

// The calls, in order, one line each.
using CallLog = QStringList;

class RecordingPreview : public QuickPreview
{
public:
    explicit RecordingPreview(CallLog& log) : m_log(log) {}

    void show(Screenshot& screenshot, const QImage& image, QScreen* screen, const QString& caption) override
    {
        m_log << QStringLiteral("show ") + caption;
        shownID = screenshot.id();
        shownFilePath = screenshot.filePath();
        shownImage = image;
        this->screen = screen;
    }
    void showMessage(const QString& text, QScreen* screen) override
    {
        m_log << QStringLiteral("message ") + text;
        this->screen = screen;
    }
    void dismiss(bool) override { m_log << QStringLiteral("dismiss"); }

    QUuid shownID;
    QString shownFilePath;
    QImage shownImage;
    QScreen* screen = nullptr;

private:
    CallLog& m_log;
};
