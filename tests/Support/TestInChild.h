#pragma once

// Qt reads some settings only when the application starts (the scale factor, the display). A test
// that needs other ones runs itself again in a child process with them, and passes when the child
// passes. A test of what survives a killed process runs its steps in children that share one home
// folder (QUILLORY_TEST_HOME). PrivateDisplay starts an Xvfb of its own for such a child and stops it by its pid.

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

inline bool runningInChild()
{
    return qEnvironmentVariableIsSet("QUILLORY_TEST_CHILD");
}

// How a child run of the current test ended, with its standard output and error.
struct ChildRun
{
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString output;
};

// Runs the current test again in a child process with more environment variables and arguments.
inline ChildRun runCurrentTestInChild(const QList<std::pair<QString, QString>>& variables,
                                      const QStringList& arguments = {})
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    environment.insert(QStringLiteral("QUILLORY_TEST_CHILD"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())} +
                    arguments);
    ChildRun run;
    if (!child.waitForFinished(60000))
        return run;
    run.status = child.exitStatus();
    run.code = child.exitCode();
    run.output = QString::fromLocal8Bit(child.readAll());
    return run;
}

// Runs the current test in a child on the xcb platform with more environment variables, and expects
// it to pass and to print the expected text (the child's output explains a failure).
inline void expectCurrentTestPassesInChild(const QList<std::pair<QString, QString>>& variables,
                                           const QString& expectedOutput = {})
{
    const ChildRun run =
        runCurrentTestInChild(variables, {QStringLiteral("-platform"), QStringLiteral("xcb")});
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.output.toStdString();
    EXPECT_EQ(run.code, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(expectedOutput)) << run.output.toStdString();
}

class PrivateDisplay
{
public:
    explicit PrivateDisplay(const QStringList& xvfbArguments)
    {
        // Xvfb picks a free display number and writes it to standard output.
        m_server.start(QStringLiteral("Xvfb"),
                       QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                   QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                                   QStringLiteral("tcp")} +
                           xvfbArguments);
        if (m_server.waitForStarted() && m_server.waitForReadyRead(10000))
            m_name = QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed());
    }
    ~PrivateDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished();
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N", or empty when the server did not start.
    const QString& name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};
