/*
 * Keeps the state of the login item in the entry file alone: isEnabled() parses it anew on each
 * call, enable() replaces it as a whole and disable() deletes it. Failed writes and removals are
 * thrown as QuilloryError, while an entry that cannot be read simply counts as off.
 */
#include "XdgLoginItem.h"

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Platform/XdgDesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// An entry of a few lines; a larger file is read no further than this.
constexpr qint64 maximumEntrySize = 64 * 1024;

QString entryText(const QString& program)
{
    // Two layers, in this order: execValue() prepares the program for the Exec key, then escaped()
    // encodes that as a value of the file. isEnabled() undoes them in reverse, with read() before
    // execArguments().
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Quillory\nExec=") +
           XdgDesktopEntry::escaped(XdgDesktopEntry::execValue(program)) + u'\n';
}

// A path names the file; a bare name is looked up in PATH, as the session would.
bool isExecutableProgram(const QString& program)
{
    if (!program.contains(u'/'))
        return !QStandardPaths::findExecutable(program).isEmpty();
    const QFileInfo file(program);
    // isFile() is needed too, since a folder can carry the executable bit.
    return file.isFile() && file.isExecutable();
}

} // namespace

XdgLoginItem::XdgLoginItem(QString program) : m_program(std::move(program)) {}

QString XdgLoginItem::entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/quillory.desktop");
}

bool XdgLoginItem::isEnabled() const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::optional<QHash<QString, QString>> entry =
        XdgDesktopEntry::read(QString::fromUtf8(file.read(maximumEntrySize)));
    // A missing key yields an empty string, which matches neither word, so an entry without these
    // keys can still be on.
    if (!entry || entry->value(QStringLiteral("Hidden")) == QLatin1String("true") ||
        entry->value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return false;
    const std::optional<QStringList> arguments =
        XdgDesktopEntry::execArguments(entry->value(QStringLiteral("Exec")));
    return arguments && !arguments->isEmpty() && isExecutableProgram(arguments->front());
}

void XdgLoginItem::enable()
{
    const QString path = entryPath();
    // A folder that cannot be made shows in the save below.
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    // Without a successful commit() the previous entry stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(entryText(m_program).toUtf8()) < 0 || !file.commit())
        throw QuilloryError(QStringLiteral("The autostart entry could not be written: ") +
                            file.errorString());
}

void XdgLoginItem::disable()
{
    QFile file(entryPath());
    // No entry at all is already the wanted state, not a failure.
    if (file.exists() && !file.remove())
        throw QuilloryError(QStringLiteral("The autostart entry could not be removed: ") +
                            file.errorString());
}
