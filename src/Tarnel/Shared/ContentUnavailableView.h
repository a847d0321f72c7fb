#pragma once

// What a view shows in place of content it does not have (an empty section, a search without
// results, a picture that cannot be opened): a large symbol in the secondary colour, a title and a
// wrapped description, as one centred column in the middle of whatever room the view gets.
// The title and description may change while the view is shown (a search text it names). GUI
// thread only.

#include <QWidget>

class QLabel;

class ContentUnavailableView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int symbolSide = 48;

    // `symbol` is a SymbolIcon name; an unknown one shows no symbol.
    ContentUnavailableView(const QString& title, const QString& symbol, const QString& description,
                           QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    QString description() const;
    void setDescription(const QString& description);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_description;
};
