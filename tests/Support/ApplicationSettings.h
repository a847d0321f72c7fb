#pragma once

// The application's settings file (QSettings of "Quillory"), in the test's temporary home.

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

// Default-constructed QSettings then use the application's file, as in the application.
inline void useApplicationSettings()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quillory"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
}

// Writes pending values and makes the next QSettings read the file again, as after a restart: an
// INI file gives every value back as text.
inline void rereadSettingsAsAfterRestart()
{
    QSettings settings;
    settings.sync();
    QFile file(settings.fileName());
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QFileInfo(file).lastModified().addSecs(1), QFileDevice::FileModificationTime);
}
