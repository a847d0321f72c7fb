/*
 * Converts ink between bytes and strokes, and turns strokes into geometry and pixels. decode reads
 * through a bounds-checked Reader, whose failures end the whole decoding, and encode writes the
 * same fields in the same order through Writer, so the two must change together. Measuring and
 * painting both start from polyline, which takes a stroke into drawing space, so bounds, hit tests
 * and rendering agree on positions and nib sizes. The only shared state is the switch that turns
 * decoding off.
 */
#include "InkDrawing.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <type_traits>

#include <QPainter>
#include <QtEndian>

#include "QuilloryCore/Geometry.h"
#include "QuilloryCore/Image/OffscreenRender.h"
#include "QuilloryCore/Image/Platform.h"

namespace {

constexpr char magic[4] = {'Q', 'I', 'N', 'K'};
// Ten doubles (six for the transform, four for the colour) and the point count make 84 bytes, the
// least a stroke can take. It must follow any change to the stroke layout, since decode checks the
// stroke count against it.
constexpr qint64 strokeHeaderBytes = 10 * 8 + 4;
constexpr qint64 pointBytes = 5 * 4;

// Atomic because decoding can run on several threads while the switch is read or set.
std::atomic<bool> decodingIsEnabled = true;

// The unsigned integer a float or double is stored as.
template <typename Float>
using Bits = std::conditional_t<sizeof(Float) == 8, quint64, quint32>;

// Reads little-endian numbers; every read fails once the bytes run out.
class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    qint64 remaining() const { return m_bytes.size() - m_position; }

    bool skipMagic()
    {
        // The length is tested first, so the comparison never reads past a shorter input.
        if (remaining() < qint64(sizeof magic) || !std::equal(magic, magic + sizeof magic, m_bytes.data()))
            return false;
        m_position += sizeof magic;
        return true;
    }

    bool read(quint32& value) { return take<quint32>(value); }

    // A double, or a float widened to one; it fails when the number is not finite.
    template <typename Float>
    bool readFinite(double& value)
    {
        Bits<Float> bits;
        if (!take(bits))
            return false;
        value = std::bit_cast<Float>(bits);
        // The value is already written when this fails, so callers must discard it on false.
        return std::isfinite(value);
    }

private:
    template <typename T>
    bool take(T& value)
    {
        if (remaining() < qint64(sizeof(T)))
            return false;
        // Copies from any byte position, so numbers need not be aligned; the position moves on
        // only after a successful read.
        value = qFromLittleEndian<T>(m_bytes.constData() + m_position);
        m_position += sizeof(T);
        return true;
    }

    // A reference, not a copy: the byte array must outlive the reader.
    const QByteArray& m_bytes;
    qint64 m_position = 0;
};

class Writer
{
public:
    void writeMagic() { m_bytes.append(magic, sizeof magic); }
    void write(quint32 value) { put(value); }
    template <typename Float>
    void write(double value)
    {
        // Narrows to the stored type first, then writes its bit pattern, so the reader gets
        // exactly that float or double back.
        put(std::bit_cast<Bits<Float>>(Float(value)));
    }
    QByteArray bytes() const { return m_bytes; }

private:
    template <typename T>
    void put(T value)
    {
        const T littleEndian = qToLittleEndian(value);
        m_bytes.append(reinterpret_cast<const char*>(&littleEndian), sizeof littleEndian);
    }

    QByteArray m_bytes;
};

bool isUnit(double value)
{
    // NaN fails both comparisons and so is not a unit value.
    return value >= 0 && value <= 1;
}

bool readTransform(Reader& reader, QTransform& transform)
{
    double m[6];
    // The order matches the one encode writes and the one the QTransform constructor takes.
    for (double& entry : m) {
        if (!reader.readFinite<double>(entry))
            return false;
    }
    transform = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
    return true;
}

bool readColor(Reader& reader, RGBA& color)
{
    for (double* component : {&color.r, &color.g, &color.b, &color.a}) {
        if (!reader.readFinite<double>(*component) || !isUnit(*component))
            return false;
    }
    return true;
}

bool readPoint(Reader& reader, InkDrawing::Point& point)
{
    double x, y, width, height;
    if (!reader.readFinite<float>(x) || !reader.readFinite<float>(y) || !reader.readFinite<float>(width) ||
        !reader.readFinite<float>(height) || !reader.readFinite<float>(point.opacity))
        return false;
    point.location = QPointF(x, y);
    point.size = QSizeF(width, height);
    // Ranges are checked after all five numbers are read. A nib of zero is allowed and simply
    // paints nothing.
    return width >= 0 && height >= 0 && isUnit(point.opacity);
}

// Reads one stroke, whose points count towards the drawing's total.
bool readStroke(Reader& reader, qint64& totalPoints, InkDrawing::Stroke& stroke)
{
    quint32 count;
    if (!readTransform(reader, stroke.transform) || !readColor(reader, stroke.color) || !reader.read(count))
        return false;
    // The total is 64 bits wide, so adding 32-bit counts cannot wrap round before the limit is
    // tested.
    totalPoints += count;
    // Both tests come before the resize, so a count the input cannot back never causes an
    // allocation: 1000 points need 20000 bytes still to come. The multiplication is done in 64
    // bits for the same reason.
    if (qint64(count) * pointBytes > reader.remaining() || totalPoints > InkDrawing::maxPoints)
        return false;
    stroke.points.resize(count);
    for (InkDrawing::Point& point : stroke.points) {
        if (!readPoint(reader, point))
            return false;
    }
    return true;
}

InkDrawing::Polyline polyline(const InkDrawing::Stroke& stroke)
{
    const QTransform& t = stroke.transform;
    // The square root of the determinant's size: stretching x by 4 and leaving y gives sqrt(4) =
    // 2, so a 3 × 5 nib has half width 2 × 5 × 0.5 = 5. A rotation gives 1, and a mirroring
    // transform, whose determinant is negative, needs the absolute value.
    const double scale = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    InkDrawing::Polyline line;
    line.points.reserve(stroke.points.size());
    line.halfWidths.reserve(stroke.points.size());
    for (const InkDrawing::Point& point : stroke.points) {
        line.points.push_back(t.map(point.location));
        line.halfWidths.push_back(scale * std::max(point.size.width(), point.size.height()) * 0.5);
    }
    return line;
}

bool isFinite(const InkDrawing::Polyline& line)
{
    // Finite stored numbers can still overflow when multiplied by the transform, so the results
    // are checked as well as the inputs.
    return std::all_of(line.points.begin(), line.points.end(),
                       [](QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }) &&
           std::all_of(line.halfWidths.begin(), line.halfWidths.end(),
                       [](double w) { return std::isfinite(w); });
}

// Every point's nib as a square about it, united.
QRectF inkBounds(const InkDrawing::Polyline& line)
{
    // Starts from the null rectangle, which is also the result for a stroke without points.
    QRectF united = Geometry::null();
    for (std::size_t i = 0; i < line.points.size(); ++i) {
        const double half = line.halfWidths[i];
        const QPointF p = line.points[i];
        united = Geometry::unite(united, QRectF(p.x() - half, p.y() - half, 2 * half, 2 * half));
    }
    return united;
}

// Round-ended segments of the stroke (a dot for a single point or a segment of no length), each
// replacing what lies under it on the stroke's own layer, so the stroke's overlaps count once.
void paintSegments(const InkDrawing::Polyline& line, const InkDrawing::Stroke& stroke, QPainter& painter)
{
    // With the default mode, the round ends of neighbouring translucent segments would add up and
    // show as darker spots at each joint.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const auto paint = [&](std::size_t from, std::size_t to) {
        const double width = 2 * std::max(line.halfWidths[from], line.halfWidths[to]);
        if (!(width > 0))
            return;
        // Opacities 0.5 and 1 average to 0.75; with a colour alpha of 0.8 the segment is painted
        // at 0.6.
        const double opacity = (stroke.points[from].opacity + stroke.points[to].opacity) / 2;
        const QColor color = stroke.color.withAlpha(stroke.color.a * opacity).toColor();
        const QPointF a = line.points[from], b = line.points[to];
        if (Geometry::equal(a, b)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(a, width / 2, width / 2);
        } else {
            painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(a, b);
        }
    };
    // A single point is its own start and end, so it keeps its own nib and opacity; the loop below
    // does not run for it.
    if (line.points.size() == 1)
        paint(0, 0);
    for (std::size_t i = 1; i < line.points.size(); ++i)
        paint(i - 1, i);
}

// The stroke on a layer of its own, only as large as its part of the bitmap, composited once.
void drawStroke(const InkDrawing::Polyline& line, const InkDrawing::Stroke& stroke, QPainter& painter)
{
    const QPaintDevice& device = *painter.device();
    // The painter's transform takes the ink to device pixels, where it is cut to the bitmap, so a
    // huge stroke seen in part needs a layer no larger than that part.
    const QRectF visible = Geometry::intersection(painter.transform().mapRect(inkBounds(line)),
                                                  QRectF(0, 0, device.width(), device.height()));
    if (Geometry::isEmpty(visible))
        return;
    const QRect area = Geometry::integral(visible).toRect();
    std::optional<QImage> layer = Platform::imageForDrawing(QSizeF(area.size()));
    if (!layer)
        return;
    QPainter layerPainter(&*layer);
    layerPainter.setRenderHint(QPainter::Antialiasing);
    // Qt applies the left factor first: a point goes to device pixels as on the target, then moves
    // by the area's corner. With the area at (40, 10), device pixel (45, 12) becomes (5, 2) on the
    // layer.
    layerPainter.setTransform(painter.transform() * QTransform::fromTranslate(-area.x(), -area.y()));
    paintSegments(line, stroke, layerPainter);
    // Painting on the layer has to be finished before the layer is drawn as an image.
    layerPainter.end();

    painter.save();
    // The layer is already in device pixels, so drawing it through the transform would move and
    // scale it twice. The restore brings the transform back for the next stroke.
    painter.resetTransform();
    painter.drawImage(area.topLeft(), *layer);
    painter.restore();
}

bool equal(const QTransform& a, const QTransform& b)
{
    // All nine entries count, although just the six affine ones are encoded.
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m21() == b.m21() && a.m22() == b.m22() &&
           a.dx() == b.dx() && a.dy() == b.dy() && a.m13() == b.m13() && a.m23() == b.m23() &&
           a.m33() == b.m33();
}

bool equal(const InkDrawing::Point& a, const InkDrawing::Point& b)
{
    return Geometry::equal(a.location, b.location) && Geometry::equal(a.size, b.size) &&
           a.opacity == b.opacity;
}

bool equal(const InkDrawing::Stroke& a, const InkDrawing::Stroke& b)
{
    // Passing both ends of both lists makes strokes with different point counts unequal, without
    // reading past the shorter one.
    return equal(a.transform, b.transform) && a.color == b.color &&
           std::equal(a.points.begin(), a.points.end(), b.points.begin(), b.points.end(),
                      [](const InkDrawing::Point& p, const InkDrawing::Point& q) { return equal(p, q); });
}

} // namespace

std::optional<InkDrawing> InkDrawing::decode(const QByteArray& data)
{
    if (!decodingEnabled())
        return std::nullopt;
    Reader reader(data);
    quint32 dataVersion, strokeCount;
    // The tests run left to right, so each number is used only once it has been read. Three
    // strokes need at least 3 × 84 = 252 remaining bytes; this is settled before the resize below.
    // Twelve bytes with a count of zero are a valid, empty drawing.
    if (!reader.skipMagic() || !reader.read(dataVersion) || dataVersion != version ||
        !reader.read(strokeCount) || qint64(strokeCount) * strokeHeaderBytes > reader.remaining())
        return std::nullopt;
    InkDrawing drawing;
    drawing.strokes.resize(strokeCount);
    // One total runs across all strokes, so maxPoints limits the drawing rather than each stroke.
    qint64 totalPoints = 0;
    for (Stroke& stroke : drawing.strokes) {
        if (!readStroke(reader, totalPoints, stroke))
            return std::nullopt;
    }
    if (reader.remaining() != 0)
        return std::nullopt;
    // Built only to check that every transformed location and half width is finite; the result is
    // then dropped, and callers ask for polylines again.
    const std::vector<Polyline> lines = drawing.polylines();
    if (!std::all_of(lines.begin(), lines.end(), isFinite))
        return std::nullopt;
    return drawing;
}

QByteArray InkDrawing::encode() const
{
    Writer writer;
    writer.writeMagic();
    writer.write(version);
    writer.write(quint32(strokes.size()));
    for (const Stroke& stroke : strokes) {
        const QTransform& t = stroke.transform;
        for (const double entry : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
            writer.write<double>(entry);
        for (const double component : {stroke.color.r, stroke.color.g, stroke.color.b, stroke.color.a})
            writer.write<double>(component);
        writer.write(quint32(stroke.points.size()));
        for (const Point& point : stroke.points) {
            // The order must match readPoint, and single precision is what pointBytes counts on.
            for (const double value : {point.location.x(), point.location.y(), point.size.width(),
                                       point.size.height(), point.opacity})
                writer.write<float>(value);
        }
    }
    return writer.bytes();
}

void InkDrawing::setDecodingEnabled(bool enabled)
{
    decodingIsEnabled = enabled;
}

bool InkDrawing::decodingEnabled()
{
    return decodingIsEnabled;
}

std::vector<InkDrawing::Polyline> InkDrawing::polylines() const
{
    std::vector<Polyline> lines;
    lines.reserve(strokes.size());
    for (const Stroke& stroke : strokes)
        lines.push_back(polyline(stroke));
    return lines;
}

QRectF InkDrawing::bounds() const
{
    QRectF united = Geometry::null();
    // Each call recomputes the polylines, so callers that ask often should keep the result.
    for (const Stroke& stroke : strokes)
        united = Geometry::unite(united, inkBounds(polyline(stroke)));
    return united;
}

std::optional<QImage> InkDrawing::render(const QRectF& rect, double scale) const
{
    const QSizeF size(Geometry::width(rect), Geometry::height(rect));
    return ImageCompositor::renderOffscreen(size, scale, [&](QPainter& painter) {
        // Moves the rectangle's top left corner to the bitmap's origin: with a corner at (30, 20),
        // ink at (35, 20) is drawn 5 units from the left edge.
        painter.translate(-Geometry::minX(rect), -Geometry::minY(rect));
        // Strokes are composited in list order, so later ones lie over earlier ones.
        for (const Stroke& stroke : strokes)
            drawStroke(polyline(stroke), stroke, painter);
    });
}

bool operator==(const InkDrawing& a, const InkDrawing& b)
{
    return std::equal(a.strokes.begin(), a.strokes.end(), b.strokes.begin(), b.strokes.end(),
                      [](const InkDrawing::Stroke& s, const InkDrawing::Stroke& t) { return equal(s, t); });
}
