/*
 * Adds shortcuts to GNOME's settings by running the `gsettings` tool and reading the text it
 * prints. add() reads the list of entry paths and each entry's command, writes the new entries
 * under unused numbers, and puts their paths in the list last. strings() and quoted() translate
 * between that text form and plain strings. A tool run that fails throws, which ends add() at that
 * step.
 */
#include "GnomeCustomShortcuts.h"

#include "QuilloryCore/QuilloryError.h"

#include <QKeySequence>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString listSchema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
const QString listKey = QStringLiteral("custom-keybindings");
const QString entrySchema = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys.custom-keybinding");
const QString pathPrefix =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom");
constexpr int toolTimeoutMs = 10000;

// Runs `gsettings` with these arguments and gives what it printed.
QString gsettings(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("gsettings"), arguments);
    // A tool that is not installed, hangs past the limit, crashes or exits with an error ends up
    // here alike. When it printed no reason, as when it never started, the general message stands
    // in.
    if (!tool.waitForFinished(toolTimeoutMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        const QString reason = QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
        throw QuilloryError(
            reason.isEmpty() ? QStringLiteral("GNOME's keyboard settings could not be reached.") : reason);
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString entry(const QString& path)
{
    // The entry schema has no fixed path, so the tool wants the path after a colon to know which
    // entry is meant.
    return entrySchema + QLatin1Char(':') + path;
}

// The number of the first "customN" path after every one in use.
int nextCustomNumber(const QStringList& paths)
{
    static const QRegularExpression numbered(QStringLiteral("/custom(\\d+)/$"));
    int next = 0;
    for (const QString& path : paths) {
        const QRegularExpressionMatch match = numbered.match(path);
        // Numbers in gaps are not reused: custom0 and custom4 give 5. Paths of another form are
        // passed over, and an empty list gives 0.
        if (match.hasMatch())
            next = std::max(next, match.captured(1).toInt() + 1);
    }
    return next;
}

QChar unescaped(QChar escaped)
{
    switch (escaped.unicode()) {
    case 'n':
        return QLatin1Char('\n');
    case 't':
        return QLatin1Char('\t');
    case 'r':
        return QLatin1Char('\r');
    default:
        return escaped;
    }
}

} // namespace

QString GnomeCustomShortcuts::quoted(const QString& text)
{
    QString escaped = text;
    // Backslashes must be doubled first, or those added before the quotes would be doubled too.
    // The text it's becomes 'it\'s'.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QStringList GnomeCustomShortcuts::strings(const QString& printed)
{
    QStringList found;
    // Only quoted text counts; brackets, commas and a type prefix are skipped. So ['a', 'b'] gives
    // a and b, and the empty list @as [] gives none.
    for (qsizetype i = 0; i < printed.size(); ++i) {
        const QChar quote = printed[i];
        if (quote != QLatin1Char('\'') && quote != QLatin1Char('"'))
            continue;
        QString text;
        // Ends only at the kind of quote that opened the string, since the tool switches to double
        // quotes for text that contains a single one.
        for (++i; i < printed.size() && printed[i] != quote; ++i) {
            if (printed[i] == QLatin1Char('\\') && i + 1 < printed.size()) {
                ++i;
                if (printed[i] == QLatin1Char('u') && i + 4 < printed.size()) {
                    text += QChar(printed.mid(i + 1, 4).toUShort(nullptr, 16));
                    i += 4;
                    continue;
                }
                text += unescaped(printed[i]);
                continue;
            }
            text += printed[i];
        }
        found << text;
    }
    return found;
}

QString GnomeCustomShortcuts::binding(QKeyCombination keys)
{
    QString result;
    const Qt::KeyboardModifiers modifiers = keys.keyboardModifiers();
    if (modifiers & Qt::ControlModifier)
        result += QStringLiteral("<Control>");
    if (modifiers & Qt::AltModifier)
        result += QStringLiteral("<Alt>");
    if (modifiers & Qt::ShiftModifier)
        result += QStringLiteral("<Shift>");
    // Modifiers come in angle brackets before the key, so Ctrl+Shift+2 gives <Control><Shift>2.
    return result + QKeySequence(keys.key()).toString(QKeySequence::PortableText);
}

CustomShortcuts::Added GnomeCustomShortcuts::add(const std::vector<Shortcut>& shortcuts)
{
    QStringList paths = strings(gsettings({QStringLiteral("get"), listSchema, listKey}));
    QStringList commands;
    // One command per path; value(0) gives an empty string if nothing quoted was printed.
    for (const QString& path : paths)
        commands
            << strings(gsettings({QStringLiteral("get"), entry(path), QStringLiteral("command")})).value(0);
    Added result;
    int number = nextCustomNumber(paths);
    QStringList added;
    for (const Shortcut& shortcut : shortcuts) {
        // Compares the whole command text, so an entry the user has renamed or bound to other keys
        // still counts as present and is left alone.
        if (commands.contains(shortcut.command)) {
            ++result.present;
            continue;
        }
        // Counting up from the first free number keeps the new paths apart from each other and
        // from the user's entries.
        const QString path = pathPrefix + QString::number(number++) + QLatin1Char('/');
        gsettings({QStringLiteral("set"), entry(path), QStringLiteral("name"), quoted(shortcut.name)});
        gsettings({QStringLiteral("set"), entry(path), QStringLiteral("command"), quoted(shortcut.command)});
        gsettings(
            {QStringLiteral("set"), entry(path), QStringLiteral("binding"), quoted(binding(shortcut.keys))});
        added << path;
        ++result.added;
    }
    // The list is written after the entries are complete, so a failure before this point leaves it
    // as it was. With nothing added it is not written at all.
    if (!added.isEmpty()) {
        QStringList items;
        // Setting the key replaces the whole list, so the existing paths must be written back, in
        // their order and ahead of the new ones, or the user's own shortcuts would drop out.
        for (const QString& path : paths + added)
            items << quoted(path);
        gsettings({QStringLiteral("set"), listSchema, listKey,
                   QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']')});
    }
    return result;
}
