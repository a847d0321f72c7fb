/*
 * Resolves functions from plugins by plugin and symbol name, and checks that a miss returns null
 * and logs one warning.
 */
#include "QuilloryCore/Plugins/PluginLibrary.h"

#include "QuilloryCore/Text/TesseractEngine.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// At file level because a Qt message handler is a plain function and cannot capture a local list.
QStringList warnings;

void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        warnings << message;
}

} // namespace

TEST(PluginLibrary, FindsTheBuiltPluginsFunction)
{
    EXPECT_NE(PluginLibrary::resolve(TesseractEngine::pluginName, TesseractEngine::startSymbol,
                                     TesseractEngine::pluginBinding), nullptr);
}

// A plugin left out of an installation must cost its feature, never the program.
TEST(PluginLibrary, AMissingPluginOrFunctionIsNullAndSaysWhyOnce)
{
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    const QFunctionPointer missingPlugin = PluginLibrary::resolve("nonexistent", "anything");
    const QFunctionPointer askedAgain = PluginLibrary::resolve("nonexistent", "anything");
    const QFunctionPointer missingFunction =
        PluginLibrary::resolve(TesseractEngine::pluginName, "nonexistent");
    // Restored before the checks, since a failing ASSERT returns at once and would leave
    // keepWarning installed.
    qInstallMessageHandler(previous);

    EXPECT_EQ(missingPlugin, nullptr);
    EXPECT_EQ(askedAgain, nullptr);
    EXPECT_EQ(missingFunction, nullptr);
    // Three failed calls, two warnings: the repeated request for the same plugin adds none.
    // Asserted because the lines below index the list.
    ASSERT_EQ(warnings.size(), 2) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings[0].contains(QLatin1String("nonexistent plugin could not be loaded")));
    EXPECT_TRUE(warnings[1].contains(QLatin1String("textrecognition plugin has no nonexistent")));
}
