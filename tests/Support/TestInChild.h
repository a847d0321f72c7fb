#pragma once

// Qt reads some settings only when the application starts (the scale factor, the display). A test
// that needs other ones runs itself again in a child process with them, and passes when the child
// passes. PrivateDisplay starts an Xvfb of its own for such a child and stops it by its pid.

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

inline bool runningInChild()
{
    return qEnvironmentVariableIsSet("QUILLORY_TEST_CHILD");
}

// Runs the current test in a child on the xcb platform with more environment variables, and expects
// it to pass and to print the expected text (the child's output explains a failure).
inline void expectCurrentTestPassesInChild(const QList<std::pair<QString, QString>>& variables,
                                           const QString& expectedOutput = {})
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
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name()),
                 QStringLiteral("-platform"), QStringLiteral("xcb")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(expectedOutput)) << output.toStdString();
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
