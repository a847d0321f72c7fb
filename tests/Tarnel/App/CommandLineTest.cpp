/*
 * Tests the command line at two levels. A table of argument lists goes straight through the
 * parser, and then the built executable is started to see its exit status and what it writes to
 * each stream. The expected help comes from the same helpText() the program uses, so rewording it
 * needs few changes here.
 */
#include "Tarnel/App/CommandLine.h"

#include <QProcess>
#include <gtest/gtest.h>

using CommandLine::Action;

namespace {

CommandLine::Request parsed(const QStringList& arguments)
{
    // The parser expects the program's name in front, as in argv.
    return CommandLine::parse(QStringList{QStringLiteral("quillory")} + arguments);
}

struct Outcome
{
    // Matches neither 0 nor 2, so a run that never finished fails the status checks.
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

Outcome run(const QStringList& arguments)
{
    QProcess quillory;
    quillory.start(QStringLiteral(QUILLORY_EXECUTABLE), arguments);
    // Also false when the program could not be started. A process still running is killed by
    // QProcess's destructor on return.
    if (!quillory.waitForFinished(20000))
        return {};
    return {quillory.exitCode(), quillory.readAllStandardOutput(), quillory.readAllStandardError()};
}

} // namespace

TEST(CommandLine, ReadsTheCaptureModeAndLeavesQtsOwnOptionsAlone)
{
    // Help wins over version, but an unknown option is refused even next to --help. The value
    // after -platform belongs to that option, while a bare picture.png is refused as an argument
    // of its own.
    const struct
    {
        QStringList arguments;
        Action action;
        std::optional<CaptureMode> capture;
    } cases[] = {
        {{}, Action::Start, std::nullopt},
        {{"--capture", "area"}, Action::Start, CaptureMode::Area},
        {{"--capture=window"}, Action::Start, CaptureMode::Window},
        {{"--capture", "screen"}, Action::Start, CaptureMode::FullScreen},
        {{"-platform", "offscreen", "--capture", "area", "--session=abc"}, Action::Start, CaptureMode::Area},
        {{"--platform", "xcb", "-reverse", "-style=fusion", "-display", ":3"}, Action::Start, std::nullopt},
        {{"--version"}, Action::PrintVersion, std::nullopt},
        {{"--version", "--help"}, Action::PrintHelp, std::nullopt},
        {{"-h"}, Action::PrintHelp, std::nullopt},
        {{"--capture"}, Action::Refuse, std::nullopt},
        {{"--capture", "fullScreen"}, Action::Refuse, std::nullopt},
        {{"--capture="}, Action::Refuse, std::nullopt},
        {{"--captures", "area"}, Action::Refuse, std::nullopt},
        {{"--help", "--frobnicate"}, Action::Refuse, std::nullopt},
        {{"picture.png"}, Action::Refuse, std::nullopt},
        {{"-"}, Action::Refuse, std::nullopt},
    };
    for (const auto& [arguments, action, capture] : cases) {
        const CommandLine::Request request = parsed(arguments);
        EXPECT_EQ(request.action, action) << arguments.join(u' ').toStdString();
        EXPECT_EQ(request.capture, capture) << arguments.join(u' ').toStdString();
        // A problem is reported exactly when the request is refused: a refusal without a reason
        // fails, and so does a reason on an accepted line.
        EXPECT_EQ(request.problem.isEmpty(), action != Action::Refuse) << arguments.join(u' ').toStdString();
    }
}

TEST(CommandLine, TheProgramPrintsHelpAndRefusesAMistakeWithStatusTwo)
{
    const Outcome help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    // Compares the whole output, so anything extra printed to standard output fails.
    EXPECT_EQ(help.output, CommandLine::helpText().toUtf8());
    EXPECT_TRUE(help.output.contains("--capture area|window|screen"));
    EXPECT_TRUE(help.errors.isEmpty());

    const Outcome mistake = run({QStringLiteral("--capture"), QStringLiteral("everything")});
    EXPECT_EQ(mistake.exitCode, 2);
    // A mistake goes to standard error alone, the reason first and the help last.
    EXPECT_TRUE(mistake.output.isEmpty());
    EXPECT_TRUE(mistake.errors.startsWith("quillory: unknown capture mode \"everything\""));
    EXPECT_TRUE(mistake.errors.endsWith(CommandLine::helpText().toUtf8()));

    const Outcome version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.output.startsWith("Quillory "));
}
