#pragma once

// A screen grabber without a display: it records what it is asked and answers with images of one
// colour, or fails as told.

#include <functional>
#include <optional>
#include <vector>

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Platform/ScreenGrabber.h"

class FakeScreenGrabber final : public ScreenGrabber
{
public:
    bool available = true;
    std::optional<QString> failure;
    // Runs inside every grab, to look at the application at that moment.
    std::function<void()> duringGrab;
    std::vector<QRect> prepared;
    std::vector<QRect> grabbed;
    int syncs = 0;

    bool isAvailable() const override { return available; }
    void prepare(QScreen&, const QRect& pixels) override { prepared.push_back(pixels); }
    void sync() override { ++syncs; }
    QImage grab(QScreen&, const QRect& pixels) override
    {
        grabbed.push_back(pixels);
        if (duringGrab)
            duringGrab();
        if (failure)
            throw QuilloryError(*failure);
        QImage image(pixels.size(), QImage::Format_RGB32);
        image.fill(Qt::green);
        return image;
    }
};
