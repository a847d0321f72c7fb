#pragma once

// The program's plugins: shared libraries that hold what only some sessions need (PDF pages, HEIF
// pictures, text recognition) together with the large libraries behind it, so that a launch does
// not load and relocate those. A plugin is loaded when one of its functions is first asked for and
// stays loaded until the process ends.
//
// A plugin "name" is the file libquillory-<name>.so, looked for in the "plugins" folder beside the
// executable, then where an install puts it (lib/quillory/plugins beside the program's bin folder)
// and then in the build tree's plugins folder (where tests and benchmarks find it). What
// must be stoppable at any moment is a plugin program instead, quillory-<name> in the same folders,
// which runs in a process of its own.

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

namespace PluginLibrary {

// Where the libraries a plugin brings in look first for the functions they call.
enum class Binding {
    // In the program and the libraries it has loaded already, as everywhere else.
    Program,
    // In the plugin and its own libraries (deep binding), so that the plugin can stand in for
    // functions its libraries would otherwise take from the program's. Builds with a sanitizer bind
    // as Program: the sanitizer runtime refuses deep binding.
    PluginFirst,
};

// The address of `symbol` in the plugin, loading it on the first call (with the binding asked for
// then); null when the plugin or the symbol cannot be found, which is logged (once per plugin) with
// the reason.
QFunctionPointer resolve(const char* name, const char* symbol, Binding binding = Binding::Program);

// The same, as a function of the signature the plugin exports it with.
template <typename Signature>
Signature* function(const char* name, const char* symbol, Binding binding = Binding::Program)
{
    return reinterpret_cast<Signature*>(resolve(name, symbol, binding));
}

// The path of the plugin program; empty when no folder holds it, which is logged (once per program).
QString program(const char* name);

// For checking an install: every plugin and plugin program in the first folder that holds any,
// loaded (libraries) or found executable (programs), one line each: "ok <path>" or "failed <path>:
// <reason>". Empty when no folder holds a plugin.
QStringList check();

} // namespace PluginLibrary
