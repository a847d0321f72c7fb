#pragma once

// What the window list needs of one client window, as its X properties give it, and the rules that
// decide whether a picker offers it, where its frame is and how it is labelled. Everything here
// comes from other programs: sizes are kept within X's 16-bit coordinates and text is decoded
// leniently.

#include <optional>
#include <vector>

#include <QByteArray>
#include <QMargins>
#include <QRect>
#include <QString>

struct X11ClientWindow
{
    // The first entry of _NET_WM_WINDOW_TYPE, the one the window prefers.
    enum class Type
    {
        Normal,
        Dialog,
        Other
    };
    // _NET_WM_DESKTOP of a window shown on every desktop.
    static constexpr quint32 allDesktops = 0xffffffff;

    quint32 id = 0;
    bool viewable = false;
    // None when the window gives no type.
    std::optional<Type> type;
    // _NET_WM_STATE holds _NET_WM_STATE_HIDDEN (minimised).
    bool hidden = false;
    std::optional<quint32> desktop;
    // The client area in root pixels.
    QRect clientRect;
    // _NET_FRAME_EXTENTS: the window manager's decorations around the client area.
    QMargins frameExtents;
    // _GTK_FRAME_EXTENTS: the invisible shadow that client-side decorations draw inside it.
    QMargins clientSideShadow;
    // WM_CLASS: instance name and class name, each ending in a NUL.
    QByteArray wmClass;
    // _NET_WM_NAME, UTF-8.
    QByteArray netWmName;
    // WM_NAME, Latin-1 unless its type says UTF-8.
    QByteArray wmName;
    bool wmNameIsUtf8 = false;

    // An ordinary application window: normal, a dialog, or of no stated type.
    bool isOrdinary() const;
    // Mapped, not minimised, and on the current desktop (when either is known) or on all of them.
    bool isShownOn(std::optional<quint32> currentDesktop) const;
    // The frame the user sees: the client area with the decorations, without the shadow.
    QRect frame() const;
    // The class part of WM_CLASS and the title, the non-empty ones joined by " — ".
    QString label() const;

    // Extents as the properties give them (left, right, top, bottom), kept to sizes X can have;
    // none unless all four are there.
    static QMargins extents(const std::vector<quint32>& leftRightTopBottom);
};
