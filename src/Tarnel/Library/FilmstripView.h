#pragma once

// The strip of thumbnails under the editor's canvas: the screenshots of the current section in a
// row 80 pixels high that scrolls sideways (the vertical wheel scrolls it too), with the open one
// outlined and centred when the strip is first laid out. A click opens another screenshot; each
// thumbnail carries the screenshot's context menu. GUI thread only.

#include <QListView>
#include <QUuid>
#include <optional>

class QMenu;
class ThumbnailCache;

class FilmstripView final : public QListView
{
    Q_OBJECT

public:
    // `sectionModel` lists the section's records (SectionFilterModel) and must outlive the strip.
    FilmstripView(QAbstractItemModel& sectionModel, ThumbnailCache& thumbnails, std::optional<QUuid> openID,
                  QWidget* parent = nullptr);

    // Puts the menu of the thumbnail at `position` (viewport coordinates) into `menu`; false when
    // there is no thumbnail there.
    bool populateContextMenu(QMenu& menu, QPoint position);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void updateGeometries() override;

private:
    void open(const QModelIndex& index);
    void centreOpenScreenshot();

    std::optional<QUuid> m_openID;
    bool m_centrePending = true;
};
