#pragma once

// The small secondary text under a settings row, wrapping onto as many lines as it needs.

#include <QString>

class QLabel;

QLabel* settingsCaption(const QString& text);
