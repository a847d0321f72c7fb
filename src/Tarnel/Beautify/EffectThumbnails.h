#pragma once

// The previews of each overlay effect on the user's screenshot in the user's current look, made
// readable and comparable (effectLook): a dark grey backdrop where the look has none, a margin of
// at least 0.18, no crop and no turns.
//
// A run shrinks the screenshot to 240 pixels on the GUI thread and renders the five effects on one
// low-priority background thread shared by the process, handing it values only. A new request
// cancels the run in flight: the worker stops before its next effect, and the GUI thread drops a
// result that comes back cancelled. Only the run of the latest request publishes, all five at once;
// the previous previews stay until then. Results return through a watcher owned here, so they are
// dropped when this object (and the panel that owns it) is gone.

#include "Tarnel/Beautify/LookRenderer.h"

#include <QObject>
#include <QPixmap>
#include <atomic>
#include <map>
#include <memory>

class EffectThumbnails final : public QObject
{
    Q_OBJECT

public:
    explicit EffectThumbnails(QObject* parent = nullptr);
    ~EffectThumbnails() override;

    // The look the previews are rendered in, each with its own effect set.
    static BeautifyOptions effectLook(BeautifyOptions look);

    // The published preview of the effect; null until a run has published one.
    QPixmap thumbnail(OverlayEffect effect) const;

    // Cancels the run in flight and, with a base image, starts one for it in `look`.
    void build(const std::optional<QImage>& base, const BeautifyOptions& look, LookRenderer renderer);
    // Cancels the run in flight, if any.
    void cancel();

Q_SIGNALS:
    void changed();

private:
    std::map<OverlayEffect, QPixmap> m_thumbnails;
    std::shared_ptr<std::atomic_bool> m_cancelled;
};
