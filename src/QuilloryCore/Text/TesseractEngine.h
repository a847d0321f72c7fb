#pragma once

// One Tesseract recogniser with English data, loaded once and reused: starting one costs well over
// a hundred milliseconds. Tesseract is not thread-safe, so each thread has its own engine, made on
// its first use and kept until the thread ends.
//
// Tesseract and its libraries live in the "textrecognition" plugin (PluginLibrary.h), loaded with
// the first engine, which subclasses this interface. The plugin binds its own symbols first: it
// stands in for the OpenMP entry points that Tesseract calls.

#include "QuilloryCore/Plugins/PluginLibrary.h"

#include <QImage>
#include <QRect>
#include <vector>

class TesseractEngine
{
public:
    struct Line
    {
        QRect box;
        std::vector<QRect> words;
    };

    // The plugin's function that starts an engine on the calling thread: null when none can start
    // (no English data, for instance).
    using Start = TesseractEngine*();
    static constexpr char pluginName[] = "textrecognition";
    static constexpr char startSymbol[] = "quilloryStartTesseractEngine";
    static constexpr PluginLibrary::Binding pluginBinding = PluginLibrary::Binding::PluginFirst;

    // Nothing when no engine can be started on this thread (no English data or no plugin).
    static TesseractEngine* forCurrentThread();

    virtual ~TesseractEngine() = default;

    // The text lines found in `region` of an 8-bit greyscale image, top to bottom as read, each with
    // its words that hold visible text; boxes in the image's pixels.
    virtual std::vector<Line> recognize(const QImage& gray, const QRect& region) = 0;

protected:
    TesseractEngine() = default;
    TesseractEngine(const TesseractEngine&) = delete;
    TesseractEngine& operator=(const TesseractEngine&) = delete;
};
