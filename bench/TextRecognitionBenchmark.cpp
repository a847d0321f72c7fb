// Text recognition of a 2560 × 1440 screenshot full of 13-pixel interface text: toolbar, sidebar,
// two text columns, a striped table, buttons and a dark panel with light text. The canvas waits for
// the words before it can snap to them, so the goal is half a second on 8 threads with at least 98 %
// of the drawn words found, and no slower on 2 threads than one engine reading the whole image.
//
// Each run reports the share of drawn words that a recognised word matches (boxes overlapping by at
// least half their union) as "recall", the number of words found, and "cpu": the seconds of
// processor time all threads spent per recognition, which a busy machine inflates far less than the
// wall time. "OneEngineWholeImage" is the
// plain way: one engine, the whole image, Tesseract's own layout.

#include "BenchApplication.h"
#include "QuilloryCore/Text/TesseractEngine.h"
#include "QuilloryCore/Text/TextRecognition.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

void ensureApplication()
{
    BenchApplication::ensure<QGuiApplication>();
}

const QStringList& vocabulary()
{
    static const QStringList words =
        QStringLiteral(
            "File Edit View Window Help Save Open Close Export Import Settings Preferences General Account "
            "Privacy Security Network Display Sound Keyboard Mouse Battery Storage Updates Search Library "
            "Recent Favorites Trash Documents Downloads Pictures Music Videos Desktop Applications name size "
            "date modified kind created version status running stopped pending error warning info the of and "
            "to in is for on with by from this that your you new all more less show hide project build "
            "release debug target branch commit merge push pull request review comment Monday Tuesday March "
            "April 2024 12:45 3.2 MB 128 KB 1920x1080 42% enabled disabled default Cancel Apply Reset Done "
            "Next Back Continue Delete Rename Duplicate Share Copy Paste Undo Redo")
            .split(QLatin1Char(' '));
    return words;
}

struct Screenshot
{
    QImage image;
    std::vector<QRectF> words; // ink boxes of the drawn words
};

class ScreenshotPainter
{
public:
    explicit ScreenshotPainter(Screenshot& shot) : m_shot(shot), m_painter(&shot.image), m_metrics(font())
    {
        m_painter.setFont(font());
    }

    void fill(const QRectF& rect, const QColor& colour) { m_painter.fillRect(rect, colour); }

    // Up to `count` random words from x, stopping before maxX.
    void line(double x, double top, double maxX, int count, const QColor& ink)
    {
        m_painter.setPen(ink);
        const double baseline = top + m_metrics.ascent();
        for (int i = 0; i < count; ++i) {
            const QString word = vocabulary()[m_random.bounded(int(vocabulary().size()))];
            const double width = m_metrics.horizontalAdvance(word);
            if (x + width > maxX)
                return;
            m_painter.drawText(QPointF(x, baseline), word);
            m_shot.words.push_back(m_metrics.tightBoundingRect(word).translated(x, baseline));
            x += width + m_metrics.horizontalAdvance(QLatin1Char(' '));
        }
    }

    int bounded(int limit) { return m_random.bounded(limit); }

private:
    static QFont font()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        return font;
    }

    Screenshot& m_shot;
    QPainter m_painter;
    QFontMetricsF m_metrics;
    QRandomGenerator m_random{7};
};

Screenshot makeScreenshot()
{
    constexpr int width = 2560, height = 1440, darkLeft = width - 420;
    Screenshot shot{QImage(width, height, QImage::Format_RGBA8888_Premultiplied), {}};
    shot.image.fill(QColor(0xfb, 0xfb, 0xfc));
    ScreenshotPainter paint(shot);
    const QColor text(0x1d, 0x1d, 0x1f);

    paint.fill(QRectF(0, 0, width, 44), QColor(0xe9, 0xe9, 0xec));
    for (double x = 16; x < width - 100; x += 110)
        paint.line(x, 14, x + 100, 1, QColor(0x33, 0x33, 0x33));

    paint.fill(QRectF(0, 44, 260, height - 44), QColor(0xee, 0xf0, 0xf3));
    for (double y = 60; y < height - 30; y += 28)
        paint.line(20, y, 250, 1 + paint.bounded(3), text);

    paint.fill(QRectF(darkLeft, 44, 420, height - 44), QColor(0x2b, 0x2d, 0x31));
    for (double y = 64; y < height - 30; y += 22)
        paint.line(darkLeft + 20, y, width - 20, 3 + paint.bounded(6), QColor(0xe3, 0xe3, 0xe3));

    const double columnWidth = (darkLeft - 260 - 60) / 2.0;
    for (int column = 0; column < 2; ++column) {
        const double left = 280 + column * (columnWidth + 20);
        for (double y = 64; y < 760; y += 20) {
            if (paint.bounded(9) == 0)
                y += 14;
            else
                paint.line(left, y, left + columnWidth, 4 + paint.bounded(14), text);
        }
    }

    const double cellLefts[] = {280, 620, 860, 1080, 1300, 1520, 1760};
    for (int row = 0; row < 30; ++row) {
        const double y = 790 + row * 20;
        if (row % 2)
            paint.fill(QRectF(270, y - 3, darkLeft - 280, 20), QColor(0xf0, 0xf2, 0xf5));
        for (double left : cellLefts)
            paint.line(left, y, left + 210, 1 + paint.bounded(3), row == 0 ? QColor(0x55, 0x55, 0x55) : text);
    }

    for (int button = 0; button < 4; ++button) {
        const QRectF frame(280 + button * 130, height - 36, 116, 26);
        paint.fill(frame, QColor(0x2f, 0x6f, 0xde));
        paint.line(frame.x() + 14, frame.y() + 5, frame.right() - 4, 2, Qt::white);
    }
    return shot;
}

const Screenshot& screenshot()
{
    ensureApplication();
    static const Screenshot shot = makeScreenshot();
    return shot;
}

double overlap(const QRectF& a, const QRectF& b)
{
    const QRectF common = a.intersected(b);
    if (common.isEmpty())
        return 0;
    const double shared = common.width() * common.height();
    return shared / (a.width() * a.height() + b.width() * b.height() - shared);
}

template <typename Boxes> double recall(const std::vector<QRectF>& drawn, const Boxes& found)
{
    int matched = 0;
    for (const QRectF& word : drawn)
        matched += std::any_of(found.begin(), found.end(),
                               [&](const QRectF& box) { return overlap(word, box) >= 0.5; });
    return 100.0 * matched / double(drawn.size());
}

void report(benchmark::State& state, const std::vector<QRectF>& found)
{
    state.counters["recall"] = recall(screenshot().words, found);
    state.counters["words"] = double(found.size());
    state.counters["drawn"] = double(screenshot().words.size());
}

void BM_Recognize(benchmark::State& state)
{
    const Screenshot& shot = screenshot();
    const int threads = int(state.range(0));
    TextRecognition::recognize(shot.image, shot.image.size(), threads); // starts the engines
    std::vector<RecognizedWord> words;
    const std::clock_t start = std::clock();
    for (auto _ : state)
        words = TextRecognition::recognize(shot.image, shot.image.size(), threads);
    state.counters["cpu"] = double(std::clock() - start) / CLOCKS_PER_SEC / double(state.iterations());
    std::vector<QRectF> boxes;
    for (const RecognizedWord& word : words)
        boxes.push_back(word.rect);
    report(state, boxes);
}
BENCHMARK(BM_Recognize)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OneEngineWholeImage(benchmark::State& state)
{
    const QImage gray = screenshot().image.convertToFormat(QImage::Format_Grayscale8);
    TesseractEngine* engine = TesseractEngine::forCurrentThread();
    if (!engine) {
        state.SkipWithError("no engine");
        return;
    }
    std::vector<TesseractEngine::Line> lines;
    const std::clock_t start = std::clock();
    for (auto _ : state)
        lines = engine->recognize(gray, gray.rect());
    state.counters["cpu"] = double(std::clock() - start) / CLOCKS_PER_SEC / double(state.iterations());
    std::vector<QRectF> boxes;
    for (const TesseractEngine::Line& line : lines)
        boxes.insert(boxes.end(), line.words.begin(), line.words.end());
    report(state, boxes);
}
BENCHMARK(BM_OneEngineWholeImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
