#pragma once

// The real `quillory` program, started on the test's display with the test's home folder, and
// killed by its pid if it is still running when the test ends.

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

class QuilloryProcess
{
public:
    explicit QuilloryProcess(const QProcessEnvironment& extra = {}, const QStringList& arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The application keeps its singletons until the end, which a leak check would report.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        environment.insert(extra);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral(QUILLORY_EXECUTABLE), arguments);
    }
    ~QuilloryProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QuilloryProcess(const QuilloryProcess&) = delete;
    QuilloryProcess& operator=(const QuilloryProcess&) = delete;

    QProcess& process() { return m_process; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // Whether it ended on its own within the time, with status 0.
    bool finishesSuccessfully(int timeoutMs = 20000)
    {
        if (isRunning() && !m_process.waitForFinished(timeoutMs))
            return false;
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};
