/*
 * Tests the stored form of a look in both directions: a look becomes a record, the record becomes
 * JSON, and the way back ends in a look again. Reading JSON is strict about structure and number
 * types but keeps names it does not know as plain text. Those names are resolved only when the
 * record is turned into a look, where unknown ones fall back to defaults. Pictures are stored by
 * file name, so the caller has to hand in the loaded image when rebuilding.
 */
#include "QuilloryCore/Document/BeautifyRecord.h"

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Look/BeautifyPresets.h"
#include "QuilloryCore/QuilloryError.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Background = BeautifyRecord::Background;

// The text is wrapped in an array so that bare values such as a string can be parsed too, then the
// first element is taken out. Malformed text would give an undefined value instead of an error, so
// the literals passed in must be valid JSON.
QJsonValue json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]")[0];
}

QJsonObject object(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// Returns the message of the QuilloryError that reading raises, or the marker "no error" when
// reading succeeds. Tests can thus tell one kind of failure from another; exceptions of other
// types pass through.
std::string errorOf(const char* backgroundJson)
{
    try {
        Background::fromJson(json(backgroundJson));
    } catch (const QuilloryError& error) {
        return error.description().toStdString();
    }
    return "no error";
}

// The default look with its required keys alone. It serves both as input for reading and as the
// expected output of writing.
const char* const plainLookJson =
    R"({"background":{"none":{}},"frame":"none","padding":0,"cornerRadius":0,"shadow":0,"aspect":"auto"})";

} // namespace

TEST(BeautifyRecordBackground, ReadsTheOneCaseNamedAmongItsKeys)
{
    struct Case
    {
        const char* json;
        Background expected;
    };
    // The one known case name decides, while other keys such as "note" are ignored, as is the
    // content of "none". Payloads sit under "_0". Solid values may use all 32 bits, and preset and
    // file names are taken as they are, without looking them up.
    const Case cases[] = {
        {R"({"none":{}})", Background::none()},
        {R"({"none":{"x":1}})", Background::none()},
        {R"({"blurred":{}})", Background::blurred()},
        {R"({"solid":{"_0":255},"note":1})", Background::solid(255)},
        {R"({"solid":{"_0":4294967295}})", Background::solid(0xFFFFFFFF)},
        {R"({"solid":{"_0":4279383126}})", Background::solid(0xFF123456)},
        {R"({"gradient":{"_0":"no-such-preset"}})", Background::gradient("no-such-preset")},
        {R"({"mesh":{"_0":"aurora"}})", Background::mesh("aurora")},
        {R"({"image":{"_0":"../x.png"}})", Background::image("../x.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Background::fromJson(json(c.json)), c.expected);
    }
}

TEST(BeautifyRecordBackground, FailsWithoutExactlyOneCaseOrWithABadPayload)
{
    // Two known cases and no known case give the same message. "pattern" is not a known case, so
    // it counts as none.
    const std::string countMessage = "Invalid number of keys found, expected one.";
    EXPECT_EQ(errorOf(R"({"solid":{"_0":255},"gradient":{"_0":"plum"}})"), countMessage);
    EXPECT_EQ(errorOf(R"({"pattern":{}})"), countMessage);
    EXPECT_EQ(errorOf(R"({})"), countMessage);

    // The objects here name exactly one case, so the fault is in the payload. The number limits
    // are tight: -1 is just below the range and 4294967296 is 2^32, one above the largest 32-bit
    // value. The last entry is a bare string instead of an object.
    const char* badPayloads[] = {
        R"({"none":true})",
        R"({"solid":{}})",
        R"({"solid":{"_0":-1}})",
        R"({"solid":{"_0":4294967296}})",
        R"({"solid":{"_0":1.5}})",
        R"({"solid":{"_0":"255"}})",
        R"({"gradient":{"_0":5}})",
        R"({"image":{"_0":null}})",
        R"("none")",
    };
    for (const char* payload : badPayloads) {
        SCOPED_TRACE(payload);
        const std::string error = errorOf(payload);
        EXPECT_NE(error, "no error");
        // A bad payload must not be reported as a wrong number of cases.
        EXPECT_NE(error, countMessage);
    }
}

TEST(BeautifyRecord, ReadsRequiredAndOptionalKeys)
{
    const BeautifyRecord plain = BeautifyRecord::fromJson(json(plainLookJson));
    EXPECT_EQ(plain, BeautifyRecord(BeautifyOptions()));

    // Frame and effect names that match no style are still read and kept. The crop is written as
    // two pairs, origin then size, and the five quarter turns are not reduced to one at this
    // stage.
    const BeautifyRecord full = BeautifyRecord::fromJson(json(
        R"({"background":{"blurred":{}},"frame":"hologram","padding":0.1,"cornerRadius":1,"shadow":0.5,
            "aspect":"square","position":"top","effect":"glitter","crop":[[0.1,0.2],[0.5,0.5]],
            "rotationQuarterTurns":5,"extra":[1]})"));
    EXPECT_EQ(full.background, Background::blurred());
    EXPECT_EQ(full.frame, "hologram");
    EXPECT_EQ(full.padding, 0.1);
    EXPECT_EQ(full.aspect, "square");
    EXPECT_EQ(full.position, "top");
    EXPECT_EQ(full.effect, "glitter");
    EXPECT_TRUE(Geometry::equal(full.crop, QRectF(0.1, 0.2, 0.5, 0.5)));
    EXPECT_EQ(full.rotationQuarterTurns, 5);

    // In order: shadow missing, shadow null, a number as frame, a string as padding, a fractional
    // turn count, a turn count beyond 64 bits (the limit is about 9.2e18), a flat crop list
    // instead of two pairs, and no background. A present optional key with a bad value is an
    // error, not treated as absent.
    const char* faulty[] = {
        R"({"background":{"none":{}},"frame":"none","padding":0,"cornerRadius":0,"aspect":"auto"})",
        R"({"background":{"none":{}},"frame":"none","padding":0,"cornerRadius":0,"shadow":null,"aspect":"auto"})",
        R"({"background":{"none":{}},"frame":3,"padding":0,"cornerRadius":0,"shadow":0,"aspect":"auto"})",
        R"({"background":{"none":{}},"frame":"none","padding":"0","cornerRadius":0,"shadow":0,"aspect":"auto"})",
        R"({"background":{"none":{}},"frame":"none","padding":0,"cornerRadius":0,"shadow":0,"aspect":"auto",
            "rotationQuarterTurns":1.5})",
        R"({"background":{"none":{}},"frame":"none","padding":0,"cornerRadius":0,"shadow":0,"aspect":"auto",
            "rotationQuarterTurns":1e19})",
        R"({"background":{"none":{}},"frame":"none","padding":0,"cornerRadius":0,"shadow":0,"aspect":"auto",
            "crop":[0,0,1,1]})",
        R"({"frame":"none","padding":0,"cornerRadius":0,"shadow":0,"aspect":"auto"})",
    };
    for (const char* look : faulty)
        EXPECT_THROW(BeautifyRecord::fromJson(json(look)), QuilloryError) << look;
}

TEST(BeautifyRecord, WritesOptionalKeysOnlyWhenTheLookNeedsThem)
{
    // Parsed objects are compared instead of text, so the order of keys plays no part.
    EXPECT_EQ(BeautifyRecord(BeautifyOptions()).toJson(), object(plainLookJson));

    BeautifyOptions look;
    look.background = BeautifyBackground::solid(RGB(0, 0, 1));
    look.position = ContentPosition::Trailing;
    look.effect = OverlayEffect::Bokeh;
    look.crop = QRectF(10, 20, 100, 50);
    look.rotationQuarterTurns = -1;
    // Blue alone is 0x0000FF, hence 255. One quarter turn backwards is written as three forwards.
    EXPECT_EQ(BeautifyRecord(look).toJson(),
              object(R"({"background":{"solid":{"_0":255}},"frame":"none","padding":0,"cornerRadius":0,
                         "shadow":0,"aspect":"auto","position":"trailing","effect":"bokeh",
                         "crop":[[10,20],[100,50]],"rotationQuarterTurns":3})"));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    BeautifyOptions notFinite;
    notFinite.padding = nan;
    EXPECT_THROW(BeautifyRecord(notFinite).toJson(), QuilloryError);
    // Starting from a fresh look leaves the infinite crop width as the only fault, so the NaN
    // padding cannot cause the second exception.
    notFinite = BeautifyOptions();
    notFinite.crop = QRectF(0, 0, std::numeric_limits<double>::infinity(), 1);
    EXPECT_THROW(BeautifyRecord(notFinite).toJson(), QuilloryError);
}

TEST(BeautifyRecord, StoresTheLookByNames)
{
    struct Case
    {
        const char* name;
        BeautifyBackground background;
        // The name under which a picture is stored. It matters for picture backgrounds alone; the
        // solid and empty cases pass one to show that it is ignored.
        std::optional<QString> imageFile;
        Background expected;
    };
    const auto picture = std::make_shared<const QImage>(2, 2, QImage::Format_RGBA8888_Premultiplied);
    // Colours are packed as 0xRRGGBB after clamping each channel to 0 to 1 and rounding: 0.5 * 255
    // = 127.5 becomes 128, so (1, 0.5, 0) gives 0xFF8000, which is 16744448. A picture without a
    // file name cannot be found again and is stored as no background.
    const Case cases[] = {
        {"white", BeautifyBackground::solid(RGB(1, 1, 1)), std::nullopt, Background::solid(16777215)},
        {"rounded", BeautifyBackground::solid(RGB(1, 0.5, 0)), std::nullopt, Background::solid(16744448)},
        {"clamped", BeautifyBackground::solid(RGB(1.2, -0.1, 0.5)), "unused.png",
         Background::solid(0xFF0080)},
        {"gradient", BeautifyBackground::gradient(BeautifyPresets::gradients()[12]), std::nullopt,
         Background::gradient("linear")},
        {"mesh", BeautifyBackground::mesh(BeautifyPresets::meshes()[4]), std::nullopt,
         Background::mesh("sunset")},
        {"picture", BeautifyBackground::image(picture), "id-background.png",
         Background::image("id-background.png")},
        {"picture without file", BeautifyBackground::image(picture), std::nullopt, Background::none()},
        {"blurred", BeautifyBackground::blurred(), std::nullopt, Background::blurred()},
        {"none", BeautifyBackground::none(), "unused.png", Background::none()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeautifyOptions look;
        look.background = c.background;
        EXPECT_EQ(BeautifyRecord(look, c.imageFile).background, c.expected);
    }

    struct Turns
    {
        qint64 look;
        std::optional<qint64> stored;
    };
    // Turns are reduced to 0 to 3, and 0 is stored as absent: 4 leaves nothing, 5 leaves 1, and -6
    // + 8 = 2.
    for (const Turns& t :
         {Turns{0, {}}, Turns{1, 1}, Turns{-1, 3}, Turns{4, {}}, Turns{5, 1}, Turns{-6, 2}}) {
        BeautifyOptions look;
        look.rotationQuarterTurns = t.look;
        EXPECT_EQ(BeautifyRecord(look).rotationQuarterTurns, t.stored) << t.look;
    }
}

TEST(BeautifyRecord, RebuildsTheLookWithFallbacks)
{
    BeautifyRecord record = BeautifyRecord(BeautifyOptions());
    // None of these names is valid, and "Square" fails by its capital letter alone. Each falls
    // back on its own instead of making the whole record unusable.
    record.frame = "hologram";
    record.aspect = "Square";
    record.position = "middle";
    record.effect = "glitter";
    EXPECT_EQ(record.options(), BeautifyOptions());

    record.frame = "stack";
    record.aspect = "square";
    record.position = "top";
    record.effect = "confetti";
    record.rotationQuarterTurns = 5;
    record.crop = QRectF(0.5, 0.5, 2, 2);
    const BeautifyOptions look = record.options();
    EXPECT_EQ(look.frame, FrameStyle::Stack);
    EXPECT_EQ(look.aspect, AspectRatio::Square);
    EXPECT_EQ(look.position, ContentPosition::Top);
    EXPECT_EQ(look.effect, OverlayEffect::Confetti);
    // Rebuilding passes the turn count through as stored; the reduction to 0 to 3 happens when a
    // record is made from a look. A crop reaching past 1 is not trimmed here either.
    EXPECT_EQ(look.rotationQuarterTurns, 5);
    EXPECT_TRUE(Geometry::equal(look.crop, QRectF(0.5, 0.5, 2, 2)));

    const auto picture = std::make_shared<const QImage>(2, 2, QImage::Format_RGBA8888_Premultiplied);
    struct Case
    {
        const char* name;
        Background stored;
        // The loaded picture offered to the record. The gradient and blurred cases get one too, to
        // show that only a picture background takes it.
        std::shared_ptr<const QImage> image;
        BeautifyBackground expected;
    };
    // The top byte of a solid value is dropped, so 0xFF123456 gives 0x123456. A channel stored as
    // 128 comes back as 128 / 255, not as the 0.5 it may have started from. Names must match
    // exactly and in the right list: "Plum" is no gradient, and "plum" is a gradient but no mesh.
    const Case cases[] = {
        {"top byte ignored", Background::solid(0xFF123456), nullptr,
         BeautifyBackground::solid(RGB(0x123456))},
        {"rounded solid", Background::solid(16744448), nullptr,
         BeautifyBackground::solid(RGB(1, 128 / 255.0, 0))},
        {"gradient", Background::gradient("night-fade"), picture,
         BeautifyBackground::gradient(BeautifyPresets::gradients()[2])},
        {"unknown gradient", Background::gradient("Plum"), nullptr, BeautifyBackground::none()},
        {"template id is no gradient", Background::gradient("midnight"), nullptr, BeautifyBackground::none()},
        {"mesh", Background::mesh("nebula"), nullptr,
         BeautifyBackground::mesh(BeautifyPresets::meshes()[13])},
        {"mesh id of a gradient", Background::mesh("plum"), nullptr, BeautifyBackground::none()},
        {"picture", Background::image("x.png"), picture, BeautifyBackground::image(picture)},
        {"picture not loaded", Background::image("x.png"), nullptr, BeautifyBackground::none()},
        {"blurred", Background::blurred(), picture, BeautifyBackground::blurred()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeautifyRecord stored = BeautifyRecord(BeautifyOptions());
        stored.background = c.stored;
        EXPECT_EQ(stored.options(c.image).background, c.expected);
    }
}

TEST(BeautifyRecord, EveryTemplateSurvivesTheRoundTrip)
{
    // Comparing records shows that JSON loses nothing. Comparing looks goes further: a preset
    // whose name could not be found again would come back without its background.
    for (const BeautifyPresets::Template& preset : BeautifyPresets::templates()) {
        SCOPED_TRACE(preset.id().toStdString());
        const BeautifyRecord written(preset.options());
        const BeautifyRecord read = BeautifyRecord::fromJson(written.toJson());
        EXPECT_EQ(read, written);
        EXPECT_EQ(read.options(), preset.options());
    }
}
