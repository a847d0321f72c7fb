#pragma once

// The pieces of the freedesktop.org Desktop Entry format that an autostart entry needs: reading the
// "[Desktop Entry]" group, and writing and reading back an Exec line that starts one program.
//
// A value is written with the format's escapes (\s \n \t \r \\) and an Exec argument is quoted on top
// of them: double quotes, with " ` $ and \ escaped by a backslash and % doubled, so that a path with
// a space, a quote, a dollar or a percent sign starts that program and nothing else. QSettings' INI
// reader cannot read such a file back: it splits values at commas and unescapes differently.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace XdgDesktopEntry {

// The keys and unescaped values of the "[Desktop Entry]" group; nothing when the text has no such
// group or a line that is neither blank, a comment, a group header nor a key=value pair.
std::optional<QHash<QString, QString>> read(const QString& text);

// The Exec value that starts `program` with no arguments, before the format's escapes.
QString execValue(const QString& program);
// The value written as a line's value: the format's escapes applied.
QString escaped(const QString& value);

// The arguments of an Exec value (unescaped already), field codes such as %U left out; nothing when
// its quoting is broken.
std::optional<QStringList> execArguments(const QString& exec);

} // namespace XdgDesktopEntry
