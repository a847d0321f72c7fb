#pragma once

// One thumbnail of the filmstrip, painted by the strip's view: the record's thumbnail filling a
// 96 × 60 face with rounded corners (the excess cut off), or a placeholder until it is decoded or
// when it cannot be, outlined in the accent colour for the open screenshot and faintly otherwise.
// GUI thread only.

#include <QStyledItemDelegate>
#include <QUuid>
#include <optional>

class ThumbnailCache;

class FilmstripDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr QSize faceSize{96, 60};

    FilmstripDelegate(ThumbnailCache& thumbnails, std::optional<QUuid> openID, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ThumbnailCache& m_thumbnails;
    std::optional<QUuid> m_openID;
};
