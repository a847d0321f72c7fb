/*
 * Forwards drawing and measuring to an icon that made() builds on the first such call and then
 * keeps. Asking for the name or whether it is null builds it too, while key() and clone() do not.
 */
#include "DeferredIconEngine.h"

#include <QPainter>
#include <utility>

DeferredIconEngine::DeferredIconEngine(std::function<QIcon()> make) : m_make(std::move(make)) {}

const QIcon& DeferredIconEngine::made()
{
    // Tests whether the icon was made, not whether it is null, so a null result is kept as well
    // and m_make runs once.
    if (!m_made)
        m_made = m_make();
    return *m_made;
}

void DeferredIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    made().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap DeferredIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return made().pixmap(size, 1.0, mode, state);
}

// The size asked for is already in device pixels; the icon's own engine is asked for it alike.
QPixmap DeferredIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal)
{
    return made().pixmap(size, 1.0, mode, state);
}

QSize DeferredIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return made().actualSize(size, mode, state);
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return made().availableSizes(mode, state);
}

QString DeferredIconEngine::iconName()
{
    return made().name();
}

bool DeferredIconEngine::isNull()
{
    return made().isNull();
}

QString DeferredIconEngine::key() const
{
    return QStringLiteral("DeferredIconEngine");
}

QIconEngine* DeferredIconEngine::clone() const
{
    auto* copy = new DeferredIconEngine(m_make);
    // An icon already made is shared with the copy; otherwise the copy makes its own on first use.
    copy->m_made = m_made;
    return copy;
}
