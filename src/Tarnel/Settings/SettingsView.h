#pragma once

// The content of the settings window; the capture behaviour, the login item and the links come
// later.

#include <QWidget>

class SettingsView final : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsView(QWidget* parent = nullptr);
};
