#pragma once

// A screen grabber without a display: it records what it is asked and answers with images of one
// colour, or fails as told. It can do what X11 can, unless the test says otherwise.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "QuilloryCore/QuilloryError.h"
#include "Tarnel/Platform/ScreenGrabber.h"

#include <QPromise>

class FakeScreenGrabber final : public ScreenGrabber
{
public:
    Capabilities abilities{
        .seesOtherWindows = true, .leavesOutOwnWindows = false, .grabsOneWindow = false, .listsWindows = true};
    bool available = true;
    std::optional<QString> failure;
    // Runs inside every grab, to look at the application at that moment.
    std::function<void()> duringGrab;
    std::vector<QRect> prepared;
    std::vector<QRect> grabbed;
    std::vector<quint32> grabbedWindows;
    // The desktop's answers, one promise per grabDesktop() call (whether the user chooses), for the
    // test to fulfil.
    std::vector<std::pair<bool, std::shared_ptr<QPromise<QImage>>>> desktopGrabs;
    int syncs = 0;

    Capabilities capabilities() const override { return abilities; }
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
    QImage grabWindow(quint32 window) override
    {
        grabbedWindows.push_back(window);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image;
    }
    QFuture<QImage> grabDesktop(bool userChooses) override
    {
        auto promise = std::make_shared<QPromise<QImage>>();
        promise->start();
        desktopGrabs.emplace_back(userChooses, promise);
        return promise->future();
    }
};
