#pragma once

// The yellow strip at the top of the main window that asks for the permission to read the screen.
// The main window shows it only while the permission is missing. Before the first request it explains what
// will happen and offers "Continue"; afterwards it tells how to be asked again and offers "Ask Again"
// and, where a new grant waits for a restart (not on a desktop that asks), "Relaunch". Its colours
// are fixed, whatever the desktop's palette.

#include <QWidget>

class BannerButtonStyle;
class ElidedTextLabel;
class QBoxLayout;
class QLabel;
class ScreenPermission;

class PermissionBanner final : public QWidget
{
    Q_OBJECT

public:
    static constexpr QColor background{255, 214, 61};

    // `desktopAsks`: the desktop asks the user before a program may read the screen.
    PermissionBanner(ScreenPermission& permission, bool desktopAsks, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLayout* makeTexts();
    void addButtons(QBoxLayout& row);
    void showPermission();

    ScreenPermission& m_permission;
    bool m_desktopAsks;
    // Its picture is drawn when the banner first shows: most launches never show it.
    QLabel* m_warning = nullptr;
    ElidedTextLabel* m_detail = nullptr;
    BannerButtonStyle* m_continue = nullptr;
    BannerButtonStyle* m_openSettings = nullptr;
    BannerButtonStyle* m_relaunch = nullptr;
};
