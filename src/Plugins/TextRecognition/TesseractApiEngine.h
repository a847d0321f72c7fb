#pragma once

// The engine of the text-recognition plugin: Tesseract's API with English data.
//
// Dictionaries are off (the words of a screenshot are names, numbers and code as often as
// English), and Tesseract's own OpenMP threads are turned off in every thread that runs an engine:
// the engines already run side by side, and nested thread teams would only fight over the cores.
// Each region is read as one block of text, dark text on light: a region whose pixels are dark on
// average is inverted first.

#include "QuilloryCore/Text/TesseractEngine.h"

#include <memory>

namespace tesseract {
class TessBaseAPI;
}

class TesseractApiEngine final : public TesseractEngine
{
public:
    // Nothing when Tesseract cannot start on this thread (no English data, for instance).
    static std::unique_ptr<TesseractApiEngine> start();

    ~TesseractApiEngine() override;

    std::vector<Line> recognize(const QImage& gray, const QRect& region) override;

private:
    TesseractApiEngine();
    std::vector<Line> recognizedLines(const QPoint& origin);

    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};
