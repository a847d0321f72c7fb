/*
 * Renders a fixed list of looks over one shrunken screenshot, spread over the event loop. What a
 * run needs sits in a shared Build, which the lambda of the pending timer keeps alive. Each step
 * renders and posts the next one until the jobs are used up; then publish turns the images into
 * pixmaps, replaces the whole set and emits the change. Until that moment the previous thumbnails
 * stay in use.
 */
#include "LookThumbnails.h"

#include "QuilloryCore/Look/BeautifyPresets.h"
#include "Tarnel/Beautify/BeautifySwatches.h"

#include <QTimer>
#include <vector>

namespace {

constexpr double sourceSide = 420;
constexpr double swatchSide = 72;
constexpr double thumbnailSide = 200;
constexpr quint32 frameBackdrop = 0xE9E9EE;

struct Job
{
    QString key;
    BeautifyOptions look;
    double maxPixelSide;
};

// The plain look on light grey, in the frame, with the margin and rounding a first frame brings.
BeautifyOptions frameLook(FrameStyle frame)
{
    BeautifyOptions look;
    look.background = BeautifyBackground::solid(RGB(frameBackdrop));
    look.frame = frame;
    look.padding = 0.08;
    look.cornerRadius = 0.6;
    return look;
}

// In the order they are rendered.
std::vector<Job> allJobs()
{
    std::vector<Job> all{{LookThumbnails::blurredKey, BeautifyPresets::blurredSwatch(), swatchSide}};
    for (const BeautifyPresets::Template& preset : BeautifyPresets::templates())
        all.push_back({LookThumbnails::templateKey(preset.id()), preset.options(), thumbnailSide});
    for (const FrameStyle frame : allCases<FrameStyle>())
        all.push_back({LookThumbnails::frameKey(frame), frameLook(frame), thumbnailSide});
    return all;
}

} // namespace

struct LookThumbnails::Build
{
    QImage base;
    LookRenderer renderer;
    QImage source;
    std::vector<Job> jobs = allJobs();
    size_t next = 0;
    QHash<QString, QImage> images;

    void renderNext()
    {
        // The index moves on before the render, so it is 0 only ahead of the first job and equals
        // the number of jobs after the last. Callers must check for that end first.
        const Job& job = jobs[next++];
        images.insert(job.key,
                      renderer(source, source.deviceIndependentSize(), job.look, job.maxPixelSide, true));
    }
};

const QString LookThumbnails::blurredKey = QStringLiteral("blurred");

LookThumbnails::LookThumbnails(QObject* parent) : QObject(parent) {}

QString LookThumbnails::templateKey(const QString& templateID)
{
    return QStringLiteral("t-") + templateID;
}

QString LookThumbnails::frameKey(FrameStyle frame)
{
    return QStringLiteral("f-") + rawValue(frame);
}

void LookThumbnails::build(const QImage& base, LookRenderer renderer)
{
    auto build = std::make_shared<Build>();
    build->base = base;
    build->renderer = std::move(renderer);
    // With this object as context, its destruction drops the pending call, and the last reference
    // to the Build goes with it.
    QTimer::singleShot(0, this, [this, build] { step(build); });
}

// The first step shrinks the screenshot and renders the blurred swatch with the first template;
// every other step renders one image, and the step after the last render publishes.
void LookThumbnails::step(const std::shared_ptr<Build>& build)
{
    if (build->next == 0) {
        build->source = BeautifySwatches::downscaled(build->base, sourceSide);
        // Lets go of this build's hold on the full-size image, since all renders use the small
        // one.
        build->base = QImage();
        build->renderNext();
    }
    // Tested after the first step's extra render too, so the render below never runs past the end
    // of the list.
    if (build->next == build->jobs.size()) {
        publish(*build);
        return;
    }
    build->renderNext();
    QTimer::singleShot(0, this, [this, build] { step(build); });
}

void LookThumbnails::publish(const Build& build)
{
    QHash<QString, QPixmap> thumbnails;
    for (auto image = build.images.cbegin(); image != build.images.cend(); ++image)
        thumbnails.insert(image.key(), QPixmap::fromImage(image.value()));
    // The new set is in place before the signal, so a listener that asks for a thumbnail gets the
    // new one.
    m_thumbnails = std::move(thumbnails);
    Q_EMIT changed();
}
