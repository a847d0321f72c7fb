#pragma once

// What the editing session's benchmarks share: an offscreen application living in a temporary home
// with an empty library, and screenshots added to it.

#include "BenchApplication.h"
#include "BenchHome.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QGuiApplication>
#include <QImage>

namespace EditorBench {

// Started once, before anything reads the home folder.
inline void ensureApplication()
{
    static const BenchHome home;
    home.use();
    BenchApplication::ensure<QGuiApplication>();
}

// A new screenshot of the picture in the library.
inline Screenshot& addScreenshot(const QImage& picture)
{
    ensureApplication();
    return *LibraryService::add(picture);
}

} // namespace EditorBench
