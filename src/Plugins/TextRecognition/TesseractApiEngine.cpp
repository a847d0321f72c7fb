#include "TesseractApiEngine.h"

#include <QString>
#include <leptonica/allheaders.h>
#include <mutex>
#include <omp.h>
#include <optional>
#include <string>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <type_traits>

namespace {

// Screen pixels at the conventional 72 per inch, one point per pixel; Tesseract substitutes its own
// guess for anything below 70.
constexpr int sourceResolution = 72;

std::optional<QRect> boxAt(const tesseract::PageIterator& iterator, tesseract::PageIteratorLevel level,
                           const QPoint& origin)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!iterator.BoundingBox(level, &left, &top, &right, &bottom))
        return std::nullopt;
    return QRect(origin + QPoint(left, top), QSize(right - left, bottom - top));
}

// Picture regions come back as words without text.
bool holdsText(const tesseract::ResultIterator& iterator)
{
    const std::unique_ptr<const char[]> text(iterator.GetUTF8Text(tesseract::RIL_WORD));
    return text && !QString::fromUtf8(text.get()).trimmed().isEmpty();
}

// Light text on a dark background: Tesseract reads dark text on light.
bool isDark(const QImage& gray, const QRect& region)
{
    qint64 sum = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        const uchar* row = gray.constScanLine(y);
        for (int x = region.left(); x <= region.right(); ++x)
            sum += row[x];
    }
    return sum < qint64(128) * region.width() * region.height();
}

} // namespace

// The plugin's one entry: a new engine for the calling thread, owned by the caller, or null.
extern "C" Q_DECL_EXPORT TesseractEngine* quilloryStartTesseractEngine()
{
    return TesseractApiEngine::start().release();
}
static_assert(std::is_same_v<decltype(quilloryStartTesseractEngine), TesseractEngine::Start>);

TesseractApiEngine::TesseractApiEngine() : m_api(std::make_unique<tesseract::TessBaseAPI>()) {}

TesseractApiEngine::~TesseractApiEngine()
{
    m_api->End();
}

std::unique_ptr<TesseractApiEngine> TesseractApiEngine::start()
{
    // Tesseract's image library reports odd boxes on standard error; recognition copes with them.
    static std::once_flag quietImageLibrary;
    std::call_once(quietImageLibrary, [] { setMsgSeverity(L_SEVERITY_NONE); });
    // Tesseract's own thread teams stay off in this thread: the engines already share the cores.
    omp_set_max_active_levels(0);
    // Dictionaries can only be chosen when the engine starts. Without the ratings matrix the
    // recogniser loads no word lists at all; the other two switch off the older classifier's.
    const std::vector<std::string> names{"debug_file", "load_system_dawg", "load_freq_dawg",
                                         "lstm_use_matrix"};
    const std::vector<std::string> values{"/dev/null", "0", "0", "0"};
    std::unique_ptr<TesseractApiEngine> engine(new TesseractApiEngine);
    if (engine->m_api->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) !=
        0)
        return nullptr;
    // A region is one panel, column or group of lines already: no page layout to find in it.
    engine->m_api->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    // Light text on dark is turned round before recognition, so no line needs reading twice, once
    // as it is and once inverted, which Tesseract does for every line it is unsure of.
    engine->m_api->SetVariable("tessedit_do_invert", "0");
    return engine;
}

std::vector<TesseractEngine::Line> TesseractApiEngine::recognize(const QImage& gray, const QRect& region)
{
    QImage inverted;
    if (isDark(gray, region)) {
        inverted = gray.copy(region);
        inverted.invertPixels();
        m_api->SetImage(inverted.constBits(), region.width(), region.height(), 1, int(inverted.bytesPerLine()));
    } else {
        m_api->SetImage(gray.constScanLine(region.top()) + region.left(), region.width(), region.height(), 1,
                        int(gray.bytesPerLine()));
    }
    m_api->SetSourceResolution(sourceResolution);
    std::vector<Line> lines;
    if (m_api->Recognize(nullptr) == 0)
        lines = recognizedLines(region.topLeft());
    m_api->Clear();
    return lines;
}

std::vector<TesseractEngine::Line> TesseractApiEngine::recognizedLines(const QPoint& origin)
{
    std::vector<Line> lines;
    const std::unique_ptr<tesseract::ResultIterator> iterator(m_api->GetIterator());
    if (!iterator)
        return lines;
    std::optional<QRect> lineBox;
    do {
        if (iterator->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            lineBox = boxAt(*iterator, tesseract::RIL_TEXTLINE, origin);
            if (lineBox)
                lines.push_back({*lineBox, {}});
        }
        if (!lineBox || !holdsText(*iterator))
            continue;
        if (const std::optional<QRect> word = boxAt(*iterator, tesseract::RIL_WORD, origin))
            lines.back().words.push_back(*word);
    } while (iterator->Next(tesseract::RIL_WORD));
    std::erase_if(lines, [](const Line& line) { return line.words.empty(); });
    return lines;
}
