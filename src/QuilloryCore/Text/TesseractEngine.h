#pragma once

// One Tesseract recogniser with English data, loaded once and reused: starting one costs well over
// a hundred milliseconds. Tesseract is not thread-safe, so each thread has its own engine, made on
// its first use and kept until the thread ends.
//
// Dictionaries are off (the words of a screenshot are names, numbers and code as often as
// English), and Tesseract's own OpenMP threads are turned off in every thread that runs an engine:
// the engines already run side by side, and nested thread teams would only fight over the cores.

#include <QImage>
#include <QRect>
#include <memory>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

class TesseractEngine
{
public:
    struct Line
    {
        QRect box;
        std::vector<QRect> words;
    };

    // Nothing when no engine can be started on this thread (no English data, for instance).
    static TesseractEngine* forCurrentThread();

    ~TesseractEngine();
    TesseractEngine(const TesseractEngine&) = delete;
    TesseractEngine& operator=(const TesseractEngine&) = delete;

    // The text lines found in `region` of an 8-bit greyscale image, top to bottom as read, each with
    // its words that hold visible text; boxes in the image's pixels.
    std::vector<Line> recognize(const QImage& gray, const QRect& region);

private:
    TesseractEngine();
    bool start();
    std::vector<Line> recognizedLines(const QPoint& origin);

    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};
