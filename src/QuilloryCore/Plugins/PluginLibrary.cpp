/*
 * Finds plugins in an ordered list of folders, loads the libraries and looks up functions in them.
 * resolve() loads a library on the first request for its name and keeps the outcome, success or
 * failure, for the rest of the process. program() only returns the path of an executable and does
 * not start it, while check() tries out the contents of the first folder that holds plugins.
 * resolve() and program() each guard their remembered state with a mutex of their own.
 */
#include "PluginLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QStringList>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

Q_LOGGING_CATEGORY(lcPlugins, "quillory.plugins", QtWarningMsg)

namespace PluginLibrary {
namespace {

QStringList folders()
{
    // Follows the link to the real executable, so a program started through a symbolic link still
    // finds the plugins beside its actual file.
    const QFileInfo executable(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    QStringList folders{executable.absolutePath() + QStringLiteral("/plugins"),
                        QDir::cleanPath(executable.absolutePath() + QStringLiteral("/" QUILLORY_INSTALLED_PLUGIN_DIR)),
                        QStringLiteral(QUILLORY_PLUGIN_DIR)};
    // Two entries can name the same folder, which would otherwise be searched and reported twice;
    // the order of the rest is kept.
    folders.removeDuplicates();
    return folders;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces its sanitizers with these macros, Clang through __has_feature, so both are asked.
constexpr bool sanitized = true;
#elif defined(__has_feature)
constexpr bool sanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool sanitized = false;
#endif

QLibrary::LoadHints loadHints(Binding binding)
{
    if (binding == Binding::PluginFirst && !sanitized)
        return QLibrary::DeepBindHint;
    return {};
}

// The first folder's library that loads; null after logging why none did.
std::unique_ptr<QLibrary> load(const char* name, Binding binding)
{
    QStringList reasons;
    for (const QString& folder : folders()) {
        // QLibrary tries the platform's prefix and suffix itself: on Linux, "quillory-x" is also
        // tried as "libquillory-x.so".
        auto library =
            std::make_unique<QLibrary>(folder + QStringLiteral("/quillory-") + QLatin1String(name));
        // Set before load(), because the hints only affect how the library is opened.
        library->setLoadHints(loadHints(binding));
        if (library->load())
            return library;
        // One reason is kept per folder and logged only if no later folder succeeds.
        reasons << library->errorString();
    }
    qCWarning(lcPlugins).noquote() << "The" << name
                                   << "plugin could not be loaded:" << reasons.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace

QString program(const char* name)
{
    for (const QString& folder : folders()) {
        const QFileInfo file(folder + QStringLiteral("/quillory-") + QLatin1String(name));
        // Directories can carry the executable bit too, hence the isFile() test.
        if (file.isFile() && file.isExecutable())
            return file.filePath();
    }
    static std::mutex mutex;
    static std::set<std::string> missing;
    const std::lock_guard lock(mutex);
    // insert() tells whether the name is new, so the warning appears once. The folders are still
    // searched on each call, so a program installed later is found.
    if (missing.insert(name).second)
        qCWarning(lcPlugins).noquote()
            << "The" << name << "plugin program is in none of" << folders().join(QStringLiteral(", "));
    return {};
}

QStringList check()
{
    for (const QString& folder : folders()) {
        const QFileInfoList plugins =
            QDir(folder).entryInfoList({QStringLiteral("libquillory-*.so"), QStringLiteral("quillory-*")}, QDir::Files);
        if (plugins.isEmpty())
            continue;
        QStringList lines;
        for (const QFileInfo& plugin : plugins) {
            // Destroying a QLibrary does not unload it, so a plugin that loads here stays in
            // memory after the check.
            QLibrary library(plugin.filePath());
            const bool isLibrary = plugin.suffix() == QLatin1String("so");
            if (isLibrary ? library.load() : plugin.isExecutable())
                lines << QStringLiteral("ok ") + plugin.filePath();
            else
                lines << QStringLiteral("failed ") + plugin.filePath() + QStringLiteral(": ") +
                             (isLibrary ? library.errorString() : QStringLiteral("not executable"));
        }
        return lines;
    }
    return {};
}

QFunctionPointer resolve(const char* name, const char* symbol, Binding binding)
{
    static std::mutex mutex;
    // Null where a plugin could not be loaded, so that it is tried and logged once.
    static std::map<std::string, std::unique_ptr<QLibrary>> loaded;
    // Held while loading as well, so two threads asking for the same plugin load it once; callers
    // for other plugins wait meanwhile.
    const std::lock_guard lock(mutex);
    auto found = loaded.find(name);
    // The name alone is the key: the first caller's binding holds for the plugin, and a different
    // one passed later has no effect.
    if (found == loaded.end())
        found = loaded.emplace(name, load(name, binding)).first;
    if (!found->second)
        return nullptr;
    const QFunctionPointer function = found->second->resolve(symbol);
    if (!function)
        qCWarning(lcPlugins).noquote()
            << "The" << name << "plugin has no" << symbol << ":" << found->second->errorString();
    return function;
}

} // namespace PluginLibrary
