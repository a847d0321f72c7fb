#pragma once

// The content of the main window. For now it shows the permission banner at its top while the
// permission to read the screen is missing, and takes part in the window's lifecycle: every time it
// is shown it installs the application's way to bring the window forward, and it asks for
// onboarding until the user has completed it. The library and the editor come later.

#include <QWidget>

class MainWindowView final : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindowView(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};
