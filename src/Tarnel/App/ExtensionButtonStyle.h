#pragma once

// The application's style, as the desktop chose it, but for the icons of the buttons that a menu bar
// or tool bar too narrow for its items shows: they are made when first drawn rather than when the bar
// is built. Those icons come from image files, and the first image file read loads every
// image-format plugin, which a launch should not wait for when the buttons are hidden.

#include <QProxyStyle>

class ExtensionButtonStyle : public QProxyStyle
{
public:
    // A style of the same kind as `style`.
    explicit ExtensionButtonStyle(const QStyle& style);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
