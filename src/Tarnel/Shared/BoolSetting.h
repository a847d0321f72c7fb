#pragma once

// Reads a Boolean from the application's settings (QSettings with the organization and application
// name "Quillory", which the application sets when it starts).
//
// An INI file gives every stored Boolean back as the text "true" or "false" once the program has
// restarted, so those two texts count as Booleans; testing the value's type alone would turn every
// stored "off" into the fallback after a restart.

#include <QString>

// The stored Boolean, or the Boolean that the exact text "true" or "false" names; `fallback` when the
// key is missing or holds anything else (a number, another text).
bool boolSetting(const QString& key, bool fallback);
