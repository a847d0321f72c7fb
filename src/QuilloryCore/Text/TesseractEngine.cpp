/*
 * Starts one engine per thread on demand; the plugin lookup happens once per process, but a failed
 * start is tried again on the next call.
 */
#include "TesseractEngine.h"

#include "QuilloryCore/Plugins/PluginLibrary.h"

#include <memory>

TesseractEngine* TesseractEngine::forCurrentThread()
{
    thread_local std::unique_ptr<TesseractEngine> engine;
    if (!engine) {
        static Start* const start = PluginLibrary::function<Start>(pluginName, startSymbol, pluginBinding);
        if (start)
            engine.reset(start());
    }
    return engine.get();
}
