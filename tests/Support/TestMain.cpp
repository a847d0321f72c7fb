#include <cstdlib>
#include <ctime>

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef QUILLORY_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

namespace {

// Points HOME and the XDG folders into a fresh temporary folder before Qt reads them.
void isolateUserFolders(const QString& root)
{
    const auto set = [&](const char* name, const QString& sub) {
        const QString path = root + sub;
        QDir().mkpath(path);
        qputenv(name, path.toUtf8());
    };
    set("HOME", QString());
    set("XDG_CONFIG_HOME", "/.config");
    set("XDG_DATA_HOME", "/.local/share");
    set("XDG_CACHE_HOME", "/.cache");
    set("XDG_STATE_HOME", "/.local/state");
    set("XDG_RUNTIME_DIR", "/.runtime");
    QFile::setPermissions(root + "/.runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
}

} // namespace

// Leaks are looked for: a test object that reports to a member already destroyed writes into a
// fresh allocation where a member emptied by its destructor was, which AddressSanitizer sees only
// as a leak (an optimised build, whose compiler drops those dead stores, corrupts the heap instead).
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1";
}

// Qt's font engines, glyph caches and icon engines are kept for the whole process (per thread for
// the render threads) and are never freed, nor are the pointing devices the xcb plugin makes for
// Xwayland's pointers; the unwinder stops in those libraries, so their allocations are told apart
// by module.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6Gui.so\n"
           "leak:libqsvgicon.so\n"
           "leak:libfreetype.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libfontconfig.so\n"
           "leak:libQt6XcbQpa.so\n";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

int main(int argc, char** argv)
{
    // Children of one test that must see each other's files share the home their parent gives.
    QTemporaryDir home;
    if (!home.isValid())
        return EXIT_FAILURE;
    isolateUserFolders(qEnvironmentVariableIsSet("QUILLORY_TEST_HOME") ? qEnvironmentVariable("QUILLORY_TEST_HOME")
                                                                       : home.path());
    // Suites that need a real display ask for it with "-platform xcb" on their command line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LANG", "C.UTF-8");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("TZ", "UTC");
    tzset();
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
