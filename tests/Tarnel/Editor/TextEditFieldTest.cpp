/*
 * Drives the inline text field of a real canvas with key presses and checks what the canvas
 * reports. A test opens the field through beginEditing, types or sets text, ends the edit by key,
 * by hiding or by deleting the canvas, and then reads the layers, selections and editing states
 * recorded in TestCanvas::calls. Ending an edit removes the field from the canvas at once, but the
 * field object is deleted later and selection reports need a turn of the event loop, so some tests
 * run that turn before they look.
 */
#include "Tarnel/Editor/TextEditField.h"

#include "CanvasTesting.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QShortcut>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using Selections = std::vector<std::optional<TextLayer>>;

const RGBA blue{0, 0, 1, 1};

TextLayer existingText(const QString& content = QStringLiteral("note"))
{
    return TextLayer(content, blue, 40, QPointF(200, 100));
}

// Starts without content, in red, so that a change to blue can be told apart.
TextLayer newText()
{
    return TextLayer(QString(), RGBA{1, 0, 0, 1}, 40, QPointF(300, 200));
}

// The reference must be taken while the field is open, since editField() is null once the edit has
// ended.
TextEditField& openField(TestCanvas& test, const TextLayer& layer, bool isNew)
{
    test.canvas->beginEditing(layer, isNew);
    return *test.canvas->editField();
}

TextLayer withText(TextLayer layer, const QString& content)
{
    layer.text = content;
    return layer;
}

// Delivers queued reports. Deferred deletions are not carried out here, because no event loop is
// running around the test.
void nextTurn()
{
    QCoreApplication::processEvents();
}

class BlankTextTest : public ::testing::TestWithParam<QString>
{};

// Ending an edit with blank text removes the layer: one report with only the other layer left, and
// a selection that goes from the edited text to none.
TEST_P(BlankTextTest, DeletesAnExistingTextWithItsSelection)
{
    TestCanvas test;
    const TextLayer edited = existingText();
    const RedactLayer other(QRectF(0, 0, 20, 20));
    test.canvas->setLayers({edited, other});
    TextEditField& field = openField(test, edited, false);

    field.setText(GetParam());
    QTest::keyClick(&field, Qt::Key_Return);
    nextTurn();

    EXPECT_EQ(test.calls.layers, (std::vector<Layers>{{other}}));
    EXPECT_EQ(test.canvas->selectedTextID(), std::nullopt);
    EXPECT_EQ(test.calls.selections, (Selections{edited, std::nullopt}));
}

// A new text left blank was never among the layers, so there is nothing to report but the start
// and end of editing.
TEST_P(BlankTextTest, AddsNoNewText)
{
    TestCanvas test;
    TextEditField& field = openField(test, newText(), true);

    field.setText(GetParam());
    QTest::keyClick(&field, Qt::Key_Return);

    EXPECT_TRUE(test.calls.layers.empty());
    EXPECT_EQ(test.canvas->selectedTextID(), std::nullopt);
    EXPECT_EQ(test.calls.editing, (std::vector<bool>{true, false}));
}

// Blank means empty or only white space, including Unicode spaces such as the em space in the last
// case.
INSTANTIATE_TEST_SUITE_P(TextEditField, BlankTextTest,
                         ::testing::Values(QString(), QStringLiteral("  \n\t "), QStringLiteral("\u2003")));

class CommitKeyTest : public ::testing::TestWithParam<Qt::Key>
{};

TEST_P(CommitKeyTest, CommitsTheTypedTextOnceAsANewSelectedLayer)
{
    TestCanvas test;
    const TextLayer typed = newText();
    // A QPointer turns null when its object is deleted, which lets the test see the moment of
    // deletion.
    QPointer<TextEditField> field = &openField(test, typed, true);

    QTest::keyClicks(field, QStringLiteral(" Hi "));
    QTest::keyClick(field, GetParam());
    nextTurn();

    ASSERT_EQ(test.calls.layers.size(), 1u);
    // The spaces around the typed text are trimmed, while the id, colour and position of the
    // opened layer are kept.
    EXPECT_EQ(test.calls.layers[0], (Layers{withText(typed, QStringLiteral("Hi"))}));
    EXPECT_EQ(test.calls.editing, (std::vector<bool>{true, false}));
    EXPECT_EQ(test.canvas->editField(), nullptr);
    EXPECT_EQ(test.canvas->selectedTextID(), typed.id());
    EXPECT_EQ(test.calls.selections, (Selections{typed})) << "selected once, at the open";
    ASSERT_FALSE(field.isNull()) << "never deleted inside its own key handler";
    EXPECT_FALSE(field->isVisible());
    // The deletion is requested during the commit but has to be sent explicitly here, as
    // nextTurn() leaves it pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(field.isNull());
}

INSTANTIATE_TEST_SUITE_P(TextEditField, CommitKeyTest,
                         ::testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape));

} // namespace

TEST(TextEditFieldTest, UnchangedEditHandsNothingOver)
{
    TestCanvas test;
    const TextLayer edited = existingText();
    test.canvas->setLayers({edited});

    TextEditField& field = openField(test, edited, false);
    EXPECT_EQ(field.text(), edited.text);
    QTest::keyClick(&field, Qt::Key_Return);

    // An edit that ends with the same text must not report layers, or it would look like a change.
    // The text stays selected.
    EXPECT_TRUE(test.calls.layers.empty());
    EXPECT_EQ(test.calls.editing, (std::vector<bool>{true, false}));
    EXPECT_EQ(test.canvas->selectedTextID(), edited.id());
}

TEST(TextEditFieldTest, ChangedTextReplacesTheLayerInPlace)
{
    TestCanvas test;
    const TextLayer edited = existingText();
    const RedactLayer above(QRectF(0, 0, 20, 20));
    test.canvas->setLayers({edited, above});
    TextEditField& field = openField(test, edited, false);

    field.setText(QStringLiteral("changed"));
    QTest::keyClick(&field, Qt::Key_Escape);

    // The edited text keeps its place at index 0 and its id, so the box after it stays after it.
    EXPECT_EQ(test.calls.layers, (std::vector<Layers>{{withText(edited, QStringLiteral("changed")), above}}));
}

TEST(TextEditFieldTest, EmptyFieldShowsThePlaceholderInTheTextColourAndIsSizedForIt)
{
    TestCanvas test;

    TextEditField& field = openField(test, newText(), true);

    QColor placeholder = QColor(Qt::red);
    placeholder.setAlphaF(0.4f);
    EXPECT_EQ(field.placeholderText(), QStringLiteral("Add Text"));
    EXPECT_EQ(field.palette().color(QPalette::PlaceholderText), placeholder);
    EXPECT_EQ(field.palette().color(QPalette::Text), QColor(Qt::red));
    const QFontMetricsF metrics(field.font(), &field);
    // The width is that of the placeholder, rounded up, plus 16 for the space around it. An empty
    // field sized by its own text would cut the placeholder off.
    EXPECT_EQ(field.width(), int(std::ceil(metrics.horizontalAdvance(QStringLiteral("Add Text")))) + 16);
    EXPECT_EQ(field.alignment(), Qt::AlignCenter);
    EXPECT_FALSE(field.hasFrame());
}

TEST(TextEditFieldTest, TheOpenEmptyFieldShowsThePlaceholderWhereAFieldWithoutTheFocusDoes)
{
    TestCanvas test;
    test.canvas->show();
    test.canvas->activateWindow();
    // Without an active window the field could not get the keyboard focus that this test is about.
    ASSERT_TRUE(QTest::qWaitForWindowActive(test.canvas.get()));
    TextEditField& field = openField(test, newText(), true);
    ASSERT_TRUE(field.hasFocus());

    const QImage focused = field.grab().toImage();
    field.clearFocus();
    const QImage unfocused = field.grab().toImage();

    // Glyphs in the text colour: the red text at 40 % over the backing.
    const auto glyphPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Red at 40 % over any grey backing leaves red 0.4 * 255 = 102 above green, so the
                // limit of 60 counts solid glyph pixels and skips the faint edges.
                count += pixel.red() - pixel.green() > 60 ? 1 : 0;
            }
        }
        return count;
    };
    int differing = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x)
            differing += focused.pixel(x, y) != unfocused.pixel(x, y) ? 1 : 0;
    }
    // More than four full columns of coloured pixels cannot come from a thin text cursor, so the
    // placeholder itself must be drawn.
    EXPECT_GT(glyphPixels(focused), 4 * field.height());
    // Only the text cursor, a line of the field's height, may tell them apart.
    EXPECT_LE(differing, 2 * field.height());
}

TEST(TextEditFieldTest, FrameIsCentredAroundTheTextAtTheCommittedGlyphSize)
{
    // Scale 2: the view shows the text at half its size in pixels.
    TestCanvas test(QSize(500, 300), QSize(1000, 600));
    const TextLayer edited = withText(existingText(), QStringLiteral("Hello, world"));
    test.canvas->setLayers({edited});

    TextEditField& field = openField(test, edited, false);
    QTest::keyClicks(&field, QStringLiteral("!"));

    const QFontMetricsF metrics(field.font(), &field);
    const TextLayer typed = withText(edited, QStringLiteral("Hello, world!"));
    EXPECT_EQ(field.width(), int(std::ceil(metrics.horizontalAdvance(typed.text))) + 16);
    EXPECT_EQ(field.height(), int(std::ceil(metrics.height())) + 6);
    // The layer's position (200, 100) in pixels is (100, 50) in the view at scale 2. Half a point
    // is allowed because a widget's geometry is in whole numbers.
    const QPointF centre = QRectF(field.geometry()).center();
    EXPECT_NEAR(centre.x(), 100, 0.5);
    EXPECT_NEAR(centre.y(), 50, 0.5);
    EXPECT_NEAR(metrics.height(), typed.size().height() / 2, 0.5);
    // Glyph widths do not scale exactly with the font size, so the width gets a tolerance of 2 %
    // where the height gets a fixed one.
    EXPECT_NEAR(metrics.horizontalAdvance(typed.text), typed.size().width() / 2, 0.02 * typed.size().width());
}

TEST(TextEditFieldTest, ColourChosenWhileTypingRecoloursTheFieldAndTheCommittedText)
{
    TestCanvas test;
    const TextLayer typed = newText();
    TextEditField& field = openField(test, typed, true);
    QTest::keyClicks(&field, QStringLiteral("Hi"));

    // The colour goes to the open field at once and is part of the committed layer, with no report
    // of its own: the single one below comes from the Return key.
    test.canvas->setCurrentColor(blue);
    EXPECT_EQ(field.palette().color(QPalette::Text), QColor(Qt::blue));
    QTest::keyClick(&field, Qt::Key_Return);

    ASSERT_EQ(test.calls.layers.size(), 1u);
    const TextLayer* committed = test.calls.layers[0][0].text();
    ASSERT_TRUE(committed);
    EXPECT_EQ(committed->color, blue);
}

TEST(TextEditFieldTest, CommitKeysBeatAWindowShortcutOnEsc)
{
    QWidget window;
    window.resize(500, 300);
    int shortcuts = 0;
    QShortcut escape(QKeySequence(Qt::Key_Escape), &window);
    // Counts the presses of Esc that get past the field and the canvas.
    QObject::connect(&escape, &QShortcut::activated, [&] { ++shortcuts; });
    TestCanvas test;
    test.canvas->setParent(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TextEditField& field = openField(test, newText(), true);
    QTest::keyClicks(&field, QStringLiteral("Hi"));

    // Three presses, three effects: the first commits the field, the second drops the selection
    // that the commit left, and the third reaches the window's shortcut.
    QTest::keyClick(&field, Qt::Key_Escape);
    const bool selectedAfterCommit = test.canvas->selectedTextID().has_value();
    QTest::keyClick(test.canvas.get(), Qt::Key_Escape);
    const int shortcutsWhileSelected = shortcuts;
    QTest::keyClick(test.canvas.get(), Qt::Key_Escape);

    EXPECT_EQ(test.calls.layers.size(), 1u);
    EXPECT_EQ(test.calls.editing, (std::vector<bool>{true, false}));
    EXPECT_TRUE(selectedAfterCommit);
    EXPECT_EQ(shortcutsWhileSelected, 0) << "the canvas drops the committed text's selection first";
    EXPECT_EQ(shortcuts, 1) << "only the Esc with nothing left to drop";
    // The canvas is held by the test's pointer and is also a child of the window. Deleting it here
    // takes it off the window's children, so the window does not delete it again.
    test.canvas.reset();
}

TEST(TextEditFieldTest, HidingTheCanvasCommitsTheOpenFieldOnce)
{
    TestCanvas test;
    test.canvas->show();
    TextEditField& field = openField(test, newText(), true);
    QTest::keyClicks(&field, QStringLiteral("Hi"));

    test.canvas->hide();
    test.canvas->show();
    // The second hide finds no open field and must not commit again.
    test.canvas->hide();

    EXPECT_EQ(test.calls.editing, (std::vector<bool>{true, false}));
    ASSERT_EQ(test.calls.layers.size(), 1u);
    EXPECT_EQ(test.calls.layers[0][0].text()->text, QStringLiteral("Hi"));
}

TEST(TextEditFieldTest, DeletingTheCanvasCommitsTheOpenFieldOnce)
{
    TestCanvas test;
    TextEditField& field = openField(test, newText(), true);
    // Delivers the report of the selection made at the open, which is the one selection expected
    // at the end.
    nextTurn();
    QTest::keyClicks(&field, QStringLiteral("Hi"));

    // The recorded calls belong to the test object and outlive the canvas, so what is reported
    // during its destruction can still be read.
    test.canvas.reset();
    nextTurn();

    EXPECT_EQ(test.calls.editing, (std::vector<bool>{true, false}));
    ASSERT_EQ(test.calls.layers.size(), 1u);
    EXPECT_EQ(test.calls.layers[0][0].text()->text, QStringLiteral("Hi"));
    EXPECT_EQ(test.calls.selections.size(), 1u)
        << "the report of the commit's selection went with the canvas";
}
