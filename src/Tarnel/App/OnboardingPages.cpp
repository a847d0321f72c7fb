/*
 * Builds the widget trees shown during onboarding, each returned without a parent, so the caller
 * owns it until it places it somewhere. Small helpers make the parts (a tile with a symbol, a text
 * label, a row), and column() and page() stack them under a common header; welcome() lays out its
 * own, with the application's icon in place of a symbol. Most content is fixed text. What depends
 * on the machine (key bindings, the screen grabber's capabilities, the tray, the picture folder)
 * is read while the page is built, and of these only the key caps in capture() are kept up to date
 * afterwards.
 */
#include "OnboardingPages.h"

#include "Tarnel/App/Keycaps.h"
#include "Tarnel/Capture/CaptureMode.h"
#include "Tarnel/Platform/AppIcon.h"
#include "Tarnel/Platform/SymbolIcon.h"
#include "Tarnel/Shared/AddImageKey.h"
#include "Tarnel/Shared/DropShadow.h"
#include "Tarnel/Shared/HotkeyManager.h"
#include "Tarnel/Shared/InterfaceStyle.h"
#include "Tarnel/Shared/SecondaryLabel.h"
#include "Tarnel/Shared/SystemFont.h"
#include "Tarnel/Storage/FileService.h"

#include <QBitmap>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <functional>

namespace OnboardingPages {
namespace {

using InterfaceStyle::TextStyle;

// Shared by rows(), capture() and library(), so that the lists on all these pages have the same
// rhythm.
constexpr int rowSpacing = 10;

// A widget on a rounded rectangle of one colour, taken from its palette when it paints.
class Backing final : public QWidget
{
public:
    // With `circle` the radius is ignored and the ellipse inscribed in the widget is drawn, which
    // is a circle only while the widget is square, as the 20 by 20 one in step() is.
    Backing(std::function<QColor(const QPalette&)> fill, qreal radius, bool circle = false)
        : m_fill(std::move(fill)), m_radius(radius), m_circle(circle)
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        if (m_circle)
            shape.addEllipse(QRectF(rect()));
        else
            shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        // Asking for the colour here, not in the constructor, makes the backing follow a change of
        // palette at its next paint. The corners outside the shape are left unpainted and show
        // what lies behind.
        painter.fillPath(shape, m_fill(palette()));
    }

private:
    std::function<QColor(const QPalette&)> m_fill;
    qreal m_radius;
    bool m_circle;
};

// The application's icon at 112 px over its painted shadow, which follows the icon's own shape
// (its opaque pixels), whatever that shape is.
class ApplicationIcon final : public QWidget
{
public:
    // A widget's painting is clipped to its rectangle, so the margin on each side makes room for
    // the shadow: 112 + 2 * 24 gives a widget of 160 by 160.
    ApplicationIcon() { setFixedSize(side + 2 * margin, side + 2 * margin); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect place(margin, margin, side, side);
        // The shadow goes first so that the icon covers it. The outline is kept relative to the
        // icon's own corner, hence the move by (24, 24) to where the icon is drawn.
        m_shadow.paint(painter, outlineOf(m_icon).translated(place.topLeft()));
        m_icon.paint(&painter, place);
    }

private:
    // Made again only when the icon changes.
    const QPainterPath& outlineOf(const QIcon& icon)
    {
        // A null icon has the cache key 0, which is also the initial m_outlineKey: its outline
        // then simply stays the empty path.
        if (icon.cacheKey() != m_outlineKey) {
            m_outlineKey = icon.cacheKey();
            // The ratio of 1.0 makes one image pixel one unit of the widget's coordinates, which
            // the outline is painted in. At a ratio of 2 the picture could be 224 pixels wide and
            // its outline twice too large.
            const QImage picture = icon.pixmap(QSize(side, side), 1.0).toImage();
            m_outline = QPainterPath();
            // The alpha channel is reduced to one bit per pixel and the set pixels become a
            // region, which enters the path as many separate rectangles; simplified() below merges
            // them into one outline without inner edges.
            m_outline.addRegion(QRegion(QBitmap::fromImage(picture.createAlphaMask())));
            m_outline = m_outline.simplified();
        }
        return m_outline;
    }

    static constexpr int side = 112;
    static constexpr int margin = 24;
    // Its own: the application takes its window icon only after the first frame.
    const QIcon m_icon = AppIcon::application();
    DropShadow m_shadow{QColor::fromRgbF(0, 0, 0, 0.25), 12, QPointF(0, 6)};
    QPainterPath m_outline;
    qint64 m_outlineKey = 0;
};

QLabel* symbolLabel(const QString& symbol, const QColor& colour, int side, QWidget* parent = nullptr)
{
    auto* label = new QLabel(parent);
    // `side` is in logical pixels: at a device pixel ratio of 2, a symbol of 22 is rendered with
    // 44 pixels and still takes up 22, so it stays sharp.
    label->setPixmap(SymbolIcon::icon(symbol, colour).pixmap(QSize(side, side), label->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    // By default QLabel guesses from the content whether a text is rich text; this makes it show
    // every character as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The symbol's colour is fixed when the tile is made, while `fill` is asked again at each paint.
// Both callers keep the radius at a quarter of the side: 16 of 64 in page(), 8 of 32 in row().
QWidget* symbolTile(const QString& symbol, int side, int symbolSide, qreal radius, QColor symbolColour,
                    std::function<QColor(const QPalette&)> fill)
{
    auto* tile = new Backing(std::move(fill), radius);
    tile->setFixedSize(side, side);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(symbolLabel(symbol, symbolColour, symbolSide, tile));
    return tile;
}

// The tile's size is fixed whatever the texts need, so a detail has to fit 108 px in height once
// it has wrapped. The stretches above and below share the space left over, which centres the
// content.
QWidget* featureTile(const QString& symbol, const QString& title, const QString& detail)
{
    auto* tile =
        new Backing([](const QPalette& palette) { return InterfaceStyle::primary(palette, 0.05); }, 12);
    tile->setFixedSize(160, 108);
    auto* layout = new QVBoxLayout(tile);
    layout->setSpacing(6);
    layout->addStretch();
    layout->addWidget(symbolLabel(symbol, InterfaceStyle::accent(tile->palette()), 22, tile));
    auto* titleLabel = textLabel(title, InterfaceStyle::font(TextStyle::Headline), tile);
    titleLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(titleLabel);
    auto* detailLabel = new SecondaryLabel(detail, InterfaceStyle::font(TextStyle::Caption), tile);
    detailLabel->setAlignment(Qt::AlignCenter);
    detailLabel->setWordWrap(true);
    layout->addWidget(detailLabel);
    layout->addStretch();
    return tile;
}

// The texts of a row without key caps.
struct RowText
{
    // All three are UTF-8, as rows() decodes them. The struct only points at the texts, so it is
    // meant for string literals.
    const char* symbol;
    const char* title;
    const char* detail;
};

QWidget* rows(std::initializer_list<RowText> texts)
{
    QWidget* list = column({}, rowSpacing);
    // The cast relies on column() installing a QVBoxLayout even for an empty list; capture() does
    // the same. Changing the layout there means changing both.
    auto* layout = static_cast<QVBoxLayout*>(list->layout());
    for (const RowText& text : texts) {
        layout->addWidget(row(QString::fromUtf8(text.symbol), QString::fromUtf8(text.title),
                              QString::fromUtf8(text.detail)));
    }
    return list;
}

QString captureDetail(CaptureMode mode, const ScreenGrabber::Capabilities& grabber)
{
    switch (mode) {
    case CaptureMode::Area:
        return QStringLiteral("Drag to select any part of the screen.");
    case CaptureMode::Window:
        // The order matters: a grabber that reports both capabilities gets the text about clicking
        // a window. With neither, the user is told to drag over the window, as for an area.
        if (grabber.listsWindows)
            return QStringLiteral("Click a window to capture just that window.");
        if (grabber.desktopChoosesWindow)
            return QStringLiteral("Choose a window in your desktop's screenshot dialog.");
        return QStringLiteral("Drag over a window to capture just that window.");
    case CaptureMode::FullScreen:
        return QStringLiteral("Capture the whole screen your pointer is on.");
    }
    // Reached only by a value that is none of the modes above; the row then shows an empty detail.
    return {};
}

// The picture folder as the user knows it, the home folder written "~".
QString pictureFolder()
{
    // Cleaning drops a trailing or doubled slash, which would otherwise defeat the comparison with
    // the home path below.
    const QString folder = QDir::cleanPath(FileService::shared().saveDirectory());
    const QString home = QDir::homePath();
    // The slash after the home path keeps a sibling with the same beginning apart: with the home
    // /home/me, /home/me/Pictures becomes ~/Pictures and the home itself becomes ~, but
    // /home/me2/Pictures is left as it is.
    if (folder == home || folder.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + folder.mid(home.size());
    return folder;
}

} // namespace

// The widgets are stacked in the given order and become children of the result, which deletes them
// with itself. An empty list is allowed: rows() and capture() start from one and add to its
// layout.
QWidget* column(std::initializer_list<QWidget*> widgets, int spacing)
{
    auto* result = new QWidget;
    auto* layout = new QVBoxLayout(result);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return result;
}

// Takes over `content`, which must not be null, and puts it below the centred header of symbol,
// title and subtitle.
QWidget* page(const QString& symbol, const QString& title, const QString& subtitle, QWidget* content)
{
    auto* result = new QWidget;
    auto* layout = new QVBoxLayout(result);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);
    auto* header = new QVBoxLayout;
    header->setSpacing(10);
    QWidget* icon = symbolTile(symbol, 64, 30, 16, Qt::white,
                               [](const QPalette& palette) { return InterfaceStyle::accent(palette); });
    header->addWidget(icon, 0, Qt::AlignHCenter);
    auto* titleLabel = textLabel(title, systemFont(24, QFont::Bold));
    // welcome() gives its title the same object name, so a lookup by that name finds the title on
    // every page built here.
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    header->addWidget(titleLabel);
    auto* subtitleLabel = new SecondaryLabel(subtitle, InterfaceStyle::font(TextStyle::Callout));
    subtitleLabel->setObjectName(QStringLiteral("pageSubtitle"));
    subtitleLabel->setAlignment(Qt::AlignCenter);
    subtitleLabel->setWordWrap(true);
    header->addWidget(subtitleLabel);
    // The header's widgets have had no parent until now; adding the layout to one that is
    // installed on `result` makes them its children.
    layout->addLayout(header);
    layout->addWidget(content);
    // Takes up spare height, so header and content stay at the top and keep their spacing when the
    // page is taller than they need.
    layout->addStretch();
    return result;
}

// `trailing` may be null; otherwise the row takes it over and the stretch before it pushes it to
// the right end. The symbol is drawn in the full accent colour on a tile of the same colour at 14
// percent opacity.
QWidget* row(const QString& symbol, const QString& title, const QString& detail, QWidget* trailing)
{
    auto* result = new QWidget;
    auto* layout = new QHBoxLayout(result);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(
        symbolTile(symbol, 32, 15, 8, InterfaceStyle::accent(result->palette()),
                   [](const QPalette& palette) { return InterfaceStyle::accent(palette, 0.14); }));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(textLabel(title, systemFont(13, QFont::DemiBold)));
    texts->addWidget(new SecondaryLabel(detail, systemFont(12)));
    layout->addLayout(texts);
    layout->addStretch();
    if (trailing)
        layout->addWidget(trailing);
    return result;
}

QWidget* step(int number, const QString& text)
{
    auto* result = new QWidget;
    auto* layout = new QHBoxLayout(result);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The radius of 10 has no effect here, since the last argument asks for a circle.
    auto* circle =
        new Backing([](const QPalette& palette) { return InterfaceStyle::accent(palette); }, 10, true);
    circle->setFixedSize(20, 20);
    auto* circleLayout = new QVBoxLayout(circle);
    circleLayout->setContentsMargins(0, 0, 0, 0);
    auto* numberLabel = textLabel(QString::number(number), systemFont(12, QFont::Bold), circle);
    numberLabel->setAlignment(Qt::AlignCenter);
    QPalette white = numberLabel->palette();
    // QLabel draws its text in the WindowText role. Setting it to white keeps the number apart
    // from the accent colour behind it in light and dark palettes alike.
    white.setColor(QPalette::WindowText, Qt::white);
    numberLabel->setPalette(white);
    circleLayout->addWidget(numberLabel);
    // Aligned to the top, the number stays beside the first line when the text wraps to several.
    layout->addWidget(circle, 0, Qt::AlignTop);
    auto* textWidget = textLabel(text, InterfaceStyle::font(TextStyle::Callout));
    textWidget->setWordWrap(true);
    // The stretch factor hands the text all the width the circle leaves, which is what it wraps
    // to.
    layout->addWidget(textWidget, 1);
    return result;
}

QWidget* welcome()
{
    auto* title = textLabel(QStringLiteral("Welcome to Quillory"), systemFont(30, QFont::Bold));
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto* subtitle = new SecondaryLabel(
        QStringLiteral("Capture any part of your screen, mark it up, and make it look great, in seconds."),
        InterfaceStyle::font(TextStyle::Title3));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    auto* tiles = new QWidget;
    auto* tileRow = new QHBoxLayout(tiles);
    // The 8 px on top add to the page's spacing of 18, so the tiles sit 26 px below the subtitle.
    tileRow->setContentsMargins(0, 8, 0, 0);
    tileRow->setSpacing(14);
    // This stretch and the one after the last tile centre the group, which is 3 * 160 + 2 * 14 =
    // 508 px wide; a narrower page has no room for it.
    tileRow->addStretch();
    tileRow->addWidget(featureTile(QStringLiteral("camera.viewfinder"), QStringLiteral("Capture"),
                                   QStringLiteral("Area, window or full screen")));
    tileRow->addWidget(featureTile(QStringLiteral("pencil.tip.crop.circle"), QStringLiteral("Mark up"),
                                   QStringLiteral("Arrows, text, blur, redact")));
    tileRow->addWidget(featureTile(QStringLiteral("sparkles"), QStringLiteral("Beautify"),
                                   QStringLiteral("Backgrounds and mockups")));
    tileRow->addStretch();

    auto* result = new QWidget;
    auto* layout = new QVBoxLayout(result);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(new ApplicationIcon, 0, Qt::AlignHCenter);
    layout->addWidget(column({title, subtitle}, 8));
    layout->addWidget(tiles);
    layout->addStretch();
    return result;
}

namespace {

// Where the captures are also to be found: the tray icon, or, on a desktop without a tray, the
// main window.
QWidget* trayRow(bool trayAvailable)
{
    // Both variants use the same symbol and differ in their texts only, so the list keeps its
    // length on every desktop.
    if (trayAvailable)
        return row(QStringLiteral("menubar.rectangle"), QStringLiteral("Tray icon"),
                   QStringLiteral("Click Quillory's icon in the tray to capture or open the library."));
    return row(QStringLiteral("menubar.rectangle"), QStringLiteral("Main window"),
               QStringLiteral("Your desktop shows no tray: capture from the buttons of Quillory's window."));
}

} // namespace

// `hotkeys` must outlive the page's key caps, which go on reading it whenever the bindings change;
// `grabber` is used only during the call.
QWidget* capture(const HotkeyManager& hotkeys, const ScreenGrabber::Capabilities& grabber)
{
    // Read once for the whole page, so that the key caps and the subtitle agree: either the rows
    // show keys and the subtitle speaks of shortcuts, or there are no caps and it explains how to
    // bind the commands on the desktop.
    const bool bindsKeys = hotkeys.bindsKeys();
    QWidget* list = column({}, rowSpacing);
    auto* layout = static_cast<QVBoxLayout*>(list->layout());
    for (CaptureMode mode : allCases<CaptureMode>()) {
        Keycaps* caps = nullptr;
        if (bindsKeys) {
            caps = new Keycaps(QKeySequence());
            // The pointer is captured by value, as the variable ends with this turn of the loop.
            // The reference capture refers to the manager itself, not to the parameter, and so
            // remains valid after the return.
            const auto showBinding = [caps, &hotkeys, mode] {
                caps->setShortcut(
                    QKeySequence::fromString(hotkeys.binding(hotkeyId(mode)), QKeySequence::NativeText));
            };
            showBinding();
            // With `caps` as the context object the connection ends when the caps are destroyed,
            // so a later change never reaches a deleted widget.
            QObject::connect(&hotkeys, &HotkeyManager::bindingsChanged, caps, showBinding);
        }
        // Without key binding `caps` is still null here, and row() leaves the trailing place out.
        layout->addWidget(row(symbol(mode), shortTitle(mode), captureDetail(mode, grabber), caps));
    }
    // The tray is looked up at this moment; one that appears later changes the text only when the
    // page is built again.
    layout->addWidget(trayRow(QSystemTrayIcon::isSystemTrayAvailable()));
    layout->addWidget(
        row(QStringLiteral("rectangle.bottomthird.inset.filled"), QStringLiteral("After you capture"),
            QStringLiteral("It's copied and saved, and a small preview appears. Click Edit to mark it up.")));
    return page(
        QStringLiteral("camera.viewfinder"), QStringLiteral("Capture from anywhere"),
        bindsKeys ? QStringLiteral("These shortcuts work in any app, even when Quillory's window is closed.")
                  : QStringLiteral("Your desktop binds global keys itself: add the capture commands, listed "
                                   "under Shortcuts in Quillory's settings, to its keyboard settings."),
        list);
}

// Nothing here depends on the desktop, so the page takes no arguments. The tools appear in the
// order in which they are listed.
QWidget* markup()
{
    return page(QStringLiteral("pencil.tip.crop.circle"), QStringLiteral("Mark it up"),
                QStringLiteral("Click Edit on the preview, or open any screenshot from your library."),
                rows({
                    {"arrow.up.right", "Arrows, shapes and pen", "Pick a colour and size, then drag."},
                    {"textformat", "Text", "Type right on the image. Drag the dots to resize and rotate."},
                    {"rectangle.fill", "Redact", "Click a word to hide it, or drag a box."},
                    {"aqi.medium", "Blur and highlighter", "Brush over anything to blur or highlight it."},
                }));
}

QWidget* beautify()
{
    return page(
        QStringLiteral("sparkles"), QStringLiteral("Make it beautiful"),
        QStringLiteral(
            "Press the sparkles button in the editor to turn a screenshot into something share-ready."),
        rows({
            {"square.grid.2x2", "Templates", "One click for a polished look."},
            {"paintpalette", "Backgrounds", "Colours, gradients, wallpapers or your own image."},
            {"macwindow", "Frames and mockups", "Window, browser, phone, tablet and laptop."},
            {"aspectratio", "Sizes for sharing", "Square, Stories, X, LinkedIn and more."},
        }));
}

QWidget* library()
{
    // The first caps use addImageKey, the constant the "Add Image…" menu command takes its
    // shortcut from, so the two cannot drift apart. The paste key is spelled out here and has to
    // be changed by hand if the command's key changes.
    QWidget* list = column(
        {row(QStringLiteral("plus"), QStringLiteral("Add images"),
             QStringLiteral("Bring in any picture to edit it."), new Keycaps(QKeySequence(addImageKey))),
         row(QStringLiteral("doc.on.clipboard"), QStringLiteral("Paste or drop"),
             QStringLiteral("Paste an image, or drop files on the window."),
             new Keycaps(QKeySequence(Qt::CTRL | Qt::Key_V))),
         row(QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Saves automatically"),
             QStringLiteral("Edits save a moment after you stop, and stay editable.")),
         row(QStringLiteral("checkmark.circle"), QStringLiteral("Select several"),
             QStringLiteral("Share, copy or delete many screenshots at once."))},
        rowSpacing);
    // The folder is read while the page is made, so a page already built goes on showing the
    // earlier one after the setting changes.
    return page(QStringLiteral("photo.on.rectangle"), QStringLiteral("Everything in one place"),
                QStringLiteral("Every capture is saved to ") + pictureFolder() +
                    QStringLiteral(" and appears in your library."),
                list);
}

} // namespace OnboardingPages
