#pragma once

// An icon made only when it is first drawn or measured: for icons that widgets ask for when they are
// built but may never show, whose making is dear (a standard icon from image files loads every
// image-format plugin). It draws exactly as the icon it makes. GUI thread only.

#include <QIcon>
#include <QIconEngine>
#include <functional>
#include <optional>

class DeferredIconEngine : public QIconEngine
{
public:
    explicit DeferredIconEngine(std::function<QIcon()> make);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    const QIcon& made();

    std::function<QIcon()> m_make;
    std::optional<QIcon> m_made;
};
