#pragma once

// The application object of a benchmark that needs one, on the offscreen platform. It is made on
// first use and destroyed by the benchmarks' main (bench/main/BenchMain.cpp) once they have run: a
// function-local static application would outlive the globals Qt registers after it and crash at
// exit.

#include <QCoreApplication>
#include <memory>

namespace BenchApplication {

inline std::unique_ptr<QCoreApplication>& instance()
{
    static std::unique_ptr<QCoreApplication> application;
    return application;
}

// Makes an Application (QGuiApplication, QApplication) unless one runs already.
template <typename Application> void ensure()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "benchmark";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    instance() = std::make_unique<Application>(argc, argv);
}

} // namespace BenchApplication
