/*
 * Translates between a program's path and the text of a desktop entry, in two layers. For writing,
 * execValue() quotes the path and escaped() then runs over the result; for reading, read() undoes
 * the escapes and execArguments() then undoes the quoting. The order matters because both layers
 * use the backslash: one backslash in a path becomes two when quoted and four in the file.
 */
#include "XdgDesktopEntry.h"

namespace XdgDesktopEntry {

namespace {

const QLatin1String group("[Desktop Entry]");

// The characters that a backslash escapes inside a quoted Exec argument.
bool isQuotedEscape(QChar character)
{
    return character == u'"' || character == u'`' || character == u'$' || character == u'\\';
}

// One pass from left to right, so that an escaped backslash followed by n stays a backslash and an
// n and does not turn into a line break. A backslash at the very end is kept.
QString unescaped(const QString& value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i].unicode()) {
        case 's':
            text += u' ';
            break;
        case 'n':
            text += u'\n';
            break;
        case 't':
            text += u'\t';
            break;
        case 'r':
            text += u'\r';
            break;
        case '\\':
            text += u'\\';
            break;
        default:
            // Not an escape of the format: kept as written, as some writers leave the Exec quoting's
            // backslashes single.
            text += u'\\';
            text += value[i];
        }
    }
    return text;
}

} // namespace

std::optional<QHash<QString, QString>> read(const QString& text)
{
    QHash<QString, QString> values;
    bool inGroup = false;
    bool found = false;
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Any other group header ends the group. Lines outside it are still checked for their
            // form, but their values are not kept.
            inGroup = line == group;
            found = found || inGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // The first equals sign splits the line, so Exec=env A=b has the value env A=b. A line
        // that starts with the sign has no key and is refused too.
        if (equals <= 0)
            return std::nullopt;
        if (inGroup)
            values.insert(line.left(equals).trimmed(), unescaped(line.mid(equals + 1).trimmed()));
    }
    if (!found)
        return std::nullopt;
    return values;
}

// The path /opt/50% $x becomes "/opt/50%% \$x", which execArguments() turns back into that one
// argument.
QString execValue(const QString& program)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar character : program) {
        if (isQuotedEscape(character))
            quoted += u'\\';
        else if (character == u'%')
            quoted += u'%';
        quoted += character;
    }
    return quoted + u'"';
}

QString escaped(const QString& value)
{
    QString text;
    text.reserve(value.size());
    for (const QChar character : value) {
        switch (character.unicode()) {
        case '\\':
            text += QLatin1String("\\\\");
            break;
        case '\n':
            text += QLatin1String("\\n");
            break;
        case '\t':
            text += QLatin1String("\\t");
            break;
        case '\r':
            text += QLatin1String("\\r");
            break;
        default:
            text += character;
        }
    }
    // read() trims each value, which would lose a leading space. Escaping the first is enough, as
    // trimming stops there.
    if (text.startsWith(u' '))
        text.replace(0, 1, QLatin1String("\\s"));
    return text;
}

std::optional<QStringList> execArguments(const QString& exec)
{
    QStringList arguments;
    QString argument;
    // Kept apart from the text so that an empty pair of quotes still yields an empty argument,
    // while a run of blanks yields none.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar character = exec[i];
        // Tested before the quoting state, because execValue() doubles percent signs inside the
        // quotes.
        if (character == u'%') {
            if (i + 1 == exec.size())
                return std::nullopt;
            // %% is a percent sign; any other field code stands for what the launcher passes.
            if (exec[++i] == u'%') {
                argument += u'%';
                inArgument = true;
            }
        } else if (quoted) {
            if (character == u'"') {
                // A closing quote ends the quoting, not the argument: "a b"c is the single
                // argument a bc.
                quoted = false;
            } else if (character == u'\\' && i + 1 < exec.size() && isQuotedEscape(exec[i + 1])) {
                argument += exec[++i];
            } else {
                argument += character;
            }
        } else if (character == u'"') {
            quoted = true;
            inArgument = true;
        } else if (character == u' ' || character == u'\t') {
            if (inArgument)
                arguments << argument;
            argument.clear();
            inArgument = false;
        } else {
            argument += character;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments << argument;
    return arguments;
}

} // namespace XdgDesktopEntry
