#pragma once

// What the editing session's benchmarks share: an offscreen application living in a temporary home
// with an empty library, and screenshots added to it.

#include "BenchHome.h"
#include "Tarnel/Storage/LibraryService.h"
#include "Tarnel/Storage/Screenshot.h"

#include <QApplication>
#include <QImage>

namespace EditorBench {

// Started once, before anything reads the home folder. A widget application, for the benchmarks
// that show the editor's widgets. It is never destroyed: at exit its clean-up of the widgets' state
// would run after Qt's own globals have gone.
inline void ensureApplication()
{
    static const BenchHome home;
    home.use();
    static int argc = 1;
    static char name[] = "editor_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static const QApplication* application = new QApplication(argc, argv);
    Q_UNUSED(application);
}

// A new screenshot of the picture in the library.
inline Screenshot& addScreenshot(const QImage& picture)
{
    ensureApplication();
    return *LibraryService::add(picture);
}

} // namespace EditorBench
