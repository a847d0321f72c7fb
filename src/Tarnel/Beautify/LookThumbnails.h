#pragma once

// The previews of the blurred background, the templates and the frames on the user's own
// screenshot, under the keys "blurred", "t-" + template id and "f-" + frame raw value. They always
// show the catalogue's looks, never the user's current one, so they are built once per base image.
//
// A build renders on the GUI thread in small steps, one posted call each, so that input and
// painting go on between them: the screenshot is shrunk to 420 pixels, then the blurred swatch and
// the first template are rendered, then each further template and each frame in a step of its own,
// and a last step publishes them all at once (24 renders, 23 yields). Builds are not cancelled:
// overlapping builds interleave, and the newer one, started later with as many steps, publishes
// last. A build stops when this object (and with it the panel that owns it) is destroyed.

#include "Tarnel/Beautify/LookRenderer.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <memory>

class LookThumbnails final : public QObject
{
    Q_OBJECT

public:
    explicit LookThumbnails(QObject* parent = nullptr);

    // The published preview under `key`; null until a build has published one.
    QPixmap thumbnail(const QString& key) const { return m_thumbnails.value(key); }

    // Starts a build from `base` (any size and pixel ratio) that renders through `renderer`.
    void build(const QImage& base, LookRenderer renderer);

    static QString templateKey(const QString& templateID);
    static QString frameKey(FrameStyle frame);
    static const QString blurredKey;

Q_SIGNALS:
    void changed();

private:
    struct Build;
    void step(const std::shared_ptr<Build>& build);
    void publish(const Build& build);

    QHash<QString, QPixmap> m_thumbnails;
};
