#pragma once

// The detail's title over its subtitle, as the main window's toolbar shows them (Linux windows have
// no subtitle of their own). An empty subtitle takes no room.

#include <QWidget>

class QLabel;

class TitleBlock final : public QWidget
{
    Q_OBJECT

public:
    explicit TitleBlock(QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& subtitle);
    QString title() const;
    QString subtitle() const;

private:
    QLabel* m_title;
    QLabel* m_subtitle;
};
