#pragma once

// The tile of one output ratio: its title over its subtitle on a rounded rectangle, tinted and
// outlined in the accent colour while checked. No tooltip; title and subtitle are its accessible
// name. Tab reaches it and Space presses it.

#include <QAbstractButton>

class RatioTile final : public QAbstractButton
{
    Q_OBJECT

public:
    RatioTile(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {78, 46}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_subtitle;
};
