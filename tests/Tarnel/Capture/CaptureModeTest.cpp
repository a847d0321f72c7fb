/*
 * Pins down the fixed data of the capture modes: raw values, titles, hot key ids, shortcuts and
 * button symbols. The tables are written out in full, so a changed order or text shows up here
 * before it reaches menus or stored values.
 */
#include "Tarnel/Capture/CaptureMode.h"

#include "Support/RawEnumCases.h"

#include <gtest/gtest.h>

TEST(CaptureMode, CasesInMenuOrderWithTitles)
{
    expectCasesInOrder<CaptureMode>({
        {CaptureMode::Area, "area", "Capture Area"},
        {CaptureMode::Window, "window", "Capture Window"},
        {CaptureMode::FullScreen, "fullScreen", "Capture Full Screen"},
    });
    // Raw values are matched by case: the valid spelling is "fullScreen".
    EXPECT_EQ(fromRawValue<CaptureMode>(u"FullScreen"), std::nullopt);
}

TEST(CaptureMode, HotkeyIdsAndShortcuts)
{
    struct Row
    {
        CaptureMode mode;
        int hotkeyId;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;
    };
    // Area and Window share the key 2 and differ by Alt alone. The shown text follows the order
    // QKeySequence gives modifiers, whatever the order of the flags.
    const Row rows[] = {
        {CaptureMode::Area, 1, Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+2"},
        {CaptureMode::Window, 2, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
         "Ctrl+Alt+Shift+2"},
        {CaptureMode::FullScreen, 3, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(hotkeyId(row.mode), row.hotkeyId);
        EXPECT_EQ(key(row.mode), row.key);
        EXPECT_EQ(shortcutModifiers(row.mode), row.modifiers);
        EXPECT_EQ(shortcut(row.mode).toString(QKeySequence::NativeText).toStdString(), row.shown);
    }
}

TEST(CaptureMode, ShortTitlesAndSymbolsOfTheButtons)
{
    const std::pair<const char*, const char*> expected[] = {
        {"Area", "rectangle.dashed"},
        {"Window", "macwindow"},
        {"Full Screen", "display"},
    };
    for (const CaptureMode mode : allCases<CaptureMode>()) {
        // The mode's number is the index, so the rows above must stay in the order of the enum's
        // values.
        const auto& [title, symbolName] = expected[qsizetype(mode)];
        EXPECT_EQ(shortTitle(mode).toStdString(), title);
        EXPECT_EQ(symbol(mode).toStdString(), symbolName);
    }
}
