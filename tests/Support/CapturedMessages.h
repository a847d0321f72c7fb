#pragma once

// Collects what the application writes through Qt's message handler while it lives, instead of
// letting it reach standard error.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class CapturedMessages
{
public:
    CapturedMessages()
    {
        current() = &m_lines;
        m_previous = qInstallMessageHandler(&record);
    }
    ~CapturedMessages()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    const QStringList& lines() const { return m_lines; }

private:
    static QStringList*& current()
    {
        static QStringList* lines = nullptr;
        return lines;
    }
    static void record(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        current()->append(message);
    }

    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};
