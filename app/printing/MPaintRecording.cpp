/*
 * Records everything painted on it as a compressed stream of commands and plays the stream back
 * onto another painter. The engine writes each state change and draw call as a command byte
 * followed by its arguments. Pixmaps, images and fonts are kept in lists on the recording and
 * written only as indexes. end packs the bytes into the recording's commands, and takeCommands
 * hands them over. play unpacks them, draws relative to the painter's transform, and replaces a
 * mark string in marked text with a given text, keeping the text's alignment. The device is a
 * square of 100000 pixels at the logical resolution of the device it is made like.
 */
#include "MPaintRecording.h"

#include <QBuffer>
#include <QDataStream>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <climits>

namespace {

// Each recorded byte is an enumerator's position, and play reads the same enum, so the order here
// fixes what a stored stream means.
enum Command : quint8 {
    Pen,
    Brush,
    BrushOrigin,
    Background,
    BackgroundMode,
    Transform,
    ClipEnabled,
    ClipRegion,
    ClipPath,
    Hints,
    Composition,
    Opacity,
    Rects,
    Lines,
    Ellipse,
    Path,
    Points,
    Polygon,
    Pixmap,
    TiledPixmap,
    Image,
    Text,
    MarkedText,
    End
};

// Commands are small and many: deflated fast, a page's list takes a fraction of its size.
const int packLevel = 1;
// The recording's width and height in device pixels.
const int recordedSize = 100000;
// A text item is one line: played without a width to wrap it at.
const qreal unboundedWidth = 1e6;

// Searches from the newest entry by cache key, so a pixmap or image drawn again, such as a logo on
// every page, is kept once and referenced by index. Anything not found is appended.
template <typename T>
int indexOf(QVector<T>& list, const T& item)
{
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).cacheKey() == item.cacheKey())
            return i;
    }
    list.append(item);
    return list.size() - 1;
}

// A text item laid out as one line in font, as it was shaped when it was drawn.
class MTextLine
{
public:
    // No wrapping and a line width of 1e6, so the text is laid out as a single line and width
    // gives its natural width.
    MTextLine(const QString& text, const QFont& font)
        : m_layout(text, font)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        m_line = m_layout.createLine();
        m_line.setLineWidth(unboundedWidth);
        m_layout.endLayout();
    }

    qreal width() const { return m_line.naturalTextWidth(); }

    // Draws the line with its baseline starting at origin.
    void draw(QPainter* painter, const QPointF& origin) const
    {
        // The layout is drawn from the top of its line, while text items are given at their
        // baseline. With ascent 12 and an origin at y 100, the layout is drawn at y 88.
        m_layout.draw(painter, QPointF(origin.x(), origin.y() - m_line.ascent()));
    }

private:
    QTextLayout m_layout;
    QTextLine m_line;
};

} // namespace

class MPaintRecordingEngine : public QPaintEngine
{
public:
    // Claims every feature, so QPainter passes shapes, transforms and text to these overrides as
    // they are.
    explicit MPaintRecordingEngine(MPaintRecording* recording)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_recording(recording)
    {
    }

    bool begin(QPaintDevice*) override
    {
        // Commands are written into m_bytes through the buffer until end.
        m_buffer.setBuffer(&m_bytes);
        m_buffer.open(QIODevice::WriteOnly);
        m_stream.setDevice(&m_buffer);
        return true;
    }

    bool end() override
    {
        // The End byte is what stops play's loop.
        m_stream << quint8(End);
        m_buffer.close();
        m_stream.setDevice(nullptr);
        m_recording->m_commands = qCompress(m_bytes, packLevel);
        // Packed in a buffer as large as the commands were.
        m_recording->m_commands.squeeze();
        // Frees the unpacked bytes once the packed copy is stored.
        m_bytes.clear();
        return true;
    }

    Type type() const override { return QPaintEngine::User; }

    // In the order a QPicture keeps them: a clip is given in the transform set with it.
    void updateState(const QPaintEngineState& state) override
    {
        // Each dirty part is written as its command byte and value. A clip region or path is
        // followed by its clip operation as a byte.
        const DirtyFlags flags = state.state();
        if (flags & DirtyPen)
            m_stream << quint8(Pen) << state.pen();
        if (flags & DirtyBrush)
            m_stream << quint8(Brush) << state.brush();
        if (flags & DirtyBrushOrigin)
            m_stream << quint8(BrushOrigin) << state.brushOrigin();
        if (flags & DirtyBackground)
            m_stream << quint8(Background) << state.backgroundBrush();
        if (flags & DirtyBackgroundMode)
            m_stream << quint8(BackgroundMode) << qint8(state.backgroundMode());
        if (flags & DirtyTransform)
            m_stream << quint8(Transform) << state.transform();
        if (flags & DirtyClipEnabled)
            m_stream << quint8(ClipEnabled) << state.isClipEnabled();
        if (flags & DirtyClipRegion)
            m_stream << quint8(ClipRegion) << state.clipRegion() << qint8(state.clipOperation());
        if (flags & DirtyClipPath)
            m_stream << quint8(ClipPath) << state.clipPath() << qint8(state.clipOperation());
        if (flags & DirtyHints)
            m_stream << quint8(Hints) << qint32(state.renderHints());
        if (flags & DirtyCompositionMode)
            m_stream << quint8(Composition) << qint32(state.compositionMode());
        if (flags & DirtyOpacity)
            m_stream << quint8(Opacity) << state.opacity();
    }

    void drawRects(const QRectF* rects, int count) override
    {
        // The count comes before the items, so play can size its vector before reading them.
        m_stream << quint8(Rects) << qint32(count);
        for (int i = 0; i < count; ++i)
            m_stream << rects[i];
    }

    void drawLines(const QLineF* lines, int count) override
    {
        m_stream << quint8(Lines) << qint32(count);
        for (int i = 0; i < count; ++i)
            m_stream << lines[i];
    }

    void drawEllipse(const QRectF& rect) override { m_stream << quint8(Ellipse) << rect; }

    void drawPath(const QPainterPath& path) override { m_stream << quint8(Path) << path; }

    void drawPoints(const QPointF* points, int count) override
    {
        m_stream << quint8(Points) << qint32(count);
        for (int i = 0; i < count; ++i)
            m_stream << points[i];
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        // The mode byte comes before the count. Play maps WindingMode to winding fill and every
        // other mode to odd-even fill.
        m_stream << quint8(Polygon) << qint8(mode) << qint32(count);
        for (int i = 0; i < count; ++i)
            m_stream << points[i];
    }

    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override
    {
        // The target and source rectangles are written, followed by the pixmap's index in the
        // recording's list.
        m_stream << quint8(Pixmap) << rect << source << qint32(indexOf(m_recording->m_pixmaps, pixmap));
    }

    void drawTiledPixmap(const QRectF& rect, const QPixmap& pixmap, const QPointF& offset) override
    {
        m_stream << quint8(TiledPixmap) << rect << offset << qint32(indexOf(m_recording->m_pixmaps, pixmap));
    }

    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override
    {
        m_stream << quint8(Image) << rect << source << qint32(flags) << qint32(indexOf(m_recording->m_images, image));
    }

    // The text's decorations come as lines and rectangles of their own.
    void drawTextItem(const QPointF& origin, const QTextItem& item) override
    {
        // Underline, overline and strike-out are cleared, so playing the text does not draw its
        // decorations a second time.
        QFont font = item.font();
        font.setUnderline(false);
        font.setOverline(false);
        font.setStrikeOut(false);
        QVector<QFont>& fonts = m_recording->m_fonts;
        int index = fonts.size() - 1;
        // Fonts must be equal and also have the same resolve mask, so two fonts with equal values
        // but different explicitly set properties get separate entries.
        while (index >= 0 && !(fonts.at(index) == font && fonts.at(index).resolve() == font.resolve()))
            --index;
        if (index < 0) {
            fonts.append(font);
            index = fonts.size() - 1;
        }
        const QString text = item.text();
        // Counts each occurrence: with mark "##", the text "## / ##" adds 2 to marksDrawn.
        const bool marked = !m_recording->m_mark.isEmpty() && text.contains(m_recording->m_mark);
        if (marked)
            m_recording->m_marksDrawn += text.count(m_recording->m_mark);
        // The command byte tells play whether to replace the mark in this text.
        m_stream << quint8(marked ? MarkedText : Text) << origin << qint32(index) << text;
    }

private:
    MPaintRecording* m_recording;
    QByteArray m_bytes;
    QBuffer m_buffer;
    QDataStream m_stream;
};

MPaintRecording::MPaintRecording(const QPaintDevice* like)
    : m_engine(std::make_unique<MPaintRecordingEngine>(this))
{
    // As large as a page can be; its resolution is what fonts are scaled by.
    m_metrics[PdmWidth] = recordedSize;
    m_metrics[PdmHeight] = recordedSize;
    // Millimetres follow from pixels and resolution: at 96 dpi, 100000 × 254 / 960 gives 26458 mm.
    m_metrics[PdmWidthMM] = recordedSize * 254 / (10 * like->logicalDpiX());
    m_metrics[PdmHeightMM] = recordedSize * 254 / (10 * like->logicalDpiY());
    m_metrics[PdmNumColors] = INT_MAX;
    m_metrics[PdmDepth] = 32;
    m_metrics[PdmDpiX] = like->logicalDpiX();
    m_metrics[PdmDpiY] = like->logicalDpiY();
    m_metrics[PdmPhysicalDpiX] = like->logicalDpiX();
    m_metrics[PdmPhysicalDpiY] = like->logicalDpiY();
    m_metrics[PdmDevicePixelRatio] = 1;
    // The scaled ratio is the scale constant times a pixel ratio of 1.
    m_metrics[PdmDevicePixelRatioScaled] = int(devicePixelRatioFScale());
}

MPaintRecording::~MPaintRecording() = default;

QPaintEngine* MPaintRecording::paintEngine() const
{
    return m_engine.get();
}

int MPaintRecording::devType() const
{
    return QInternal::Printer;
}

int MPaintRecording::metric(PaintDeviceMetric metric) const
{
    // Any metric outside the stored range reads as 0.
    return metric >= PdmWidth && metric <= PdmDevicePixelRatioScaled ? m_metrics[metric] : 0;
}

int MPaintRecording::marksDrawn() const
{
    return m_marksDrawn;
}

int MPaintRecording::size() const
{
    return m_commands.size();
}

void MPaintRecording::setMark(const QString& mark, Qt::Alignment alignment)
{
    m_mark = mark;
    m_markAlignment = alignment;
}

QByteArray MPaintRecording::takeCommands()
{
    QByteArray commands;
    // The swap hands the commands over and leaves the recording empty, so size() is 0 afterwards.
    commands.swap(m_commands);
    return commands;
}

void MPaintRecording::play(QPainter* painter, const QString& replacement, const QByteArray& commands) const
{
    // Nothing is drawn while this device is itself being painted on, or when there are no
    // commands.
    if (paintingActive() || commands.isEmpty())
        return;
    const QByteArray bytes = qUncompress(commands);
    QDataStream stream(bytes);
    // Recorded transforms are combined with the painter's transform from before play. If base
    // translates by (0, 500), a recorded translation of (10, 20) plays as (10, 520).
    const QTransform base = painter->transform();
    // Saved and restored, so the state changes in the stream do not stay on the caller's painter.
    painter->save();
    quint8 command = End;
    QPen pen;
    QBrush brush;
    QPointF point;
    QPointF other;
    QRectF rect;
    QRectF source;
    QTransform transform;
    QRegion region;
    QPainterPath path;
    QString text;
    qint8 small = 0;
    qint32 number = 0;
    qint32 index = 0;
    bool flag = false;
    qreal real = 0;
    QVector<QPointF> points;
    QVector<QRectF> rects;
    QVector<QLineF> lines;
    // The loop stops at End or as soon as the stream fails to read.
    for (stream >> command; command != End && stream.status() == QDataStream::Ok; stream >> command) {
        switch (command) {
        case Pen:
            stream >> pen;
            painter->setPen(pen);
            break;
        case Brush:
            stream >> brush;
            painter->setBrush(brush);
            break;
        case BrushOrigin:
            stream >> point;
            painter->setBrushOrigin(point);
            break;
        case Background:
            stream >> brush;
            painter->setBackground(brush);
            break;
        case BackgroundMode:
            stream >> small;
            painter->setBackgroundMode(Qt::BGMode(small));
            break;
        case Transform:
            stream >> transform;
            painter->setTransform(transform * base);
            break;
        case ClipEnabled:
            stream >> flag;
            painter->setClipping(flag);
            break;
        case ClipRegion:
            stream >> region >> small;
            painter->setClipRegion(region, Qt::ClipOperation(small));
            break;
        case ClipPath:
            stream >> path >> small;
            painter->setClipPath(path, Qt::ClipOperation(small));
            break;
        case Hints:
            stream >> number;
            painter->setRenderHints(QPainter::RenderHints(number));
            break;
        case Composition:
            stream >> number;
            painter->setCompositionMode(QPainter::CompositionMode(number));
            break;
        case Opacity:
            stream >> real;
            painter->setOpacity(real);
            break;
        case Rects:
            stream >> number;
            // The vectors are reused across commands and resized to each command's count.
            rects.resize(number);
            for (QRectF& each : rects)
                stream >> each;
            painter->drawRects(rects.constData(), rects.size());
            break;
        case Lines:
            stream >> number;
            lines.resize(number);
            for (QLineF& each : lines)
                stream >> each;
            painter->drawLines(lines.constData(), lines.size());
            break;
        case Ellipse:
            stream >> rect;
            painter->drawEllipse(rect);
            break;
        case Path:
            stream >> path;
            painter->drawPath(path);
            break;
        case Points:
        case Polygon:
            // Only a polygon carries the mode byte, ahead of its count.
            if (command == Polygon)
                stream >> small;
            stream >> number;
            points.resize(number);
            for (QPointF& each : points)
                stream >> each;
            if (command == Points)
                painter->drawPoints(points.constData(), points.size());
            else
                painter->drawPolygon(points.constData(), points.size(),
                                     small == QPaintEngine::WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
            break;
        case Pixmap:
            stream >> rect >> source >> index;
            // The indexes point into this recording's lists, so the commands must have been
            // recorded on this same recording.
            painter->drawPixmap(rect, m_pixmaps.at(index), source);
            break;
        case TiledPixmap:
            stream >> rect >> other >> index;
            painter->drawTiledPixmap(rect, m_pixmaps.at(index), other);
            break;
        case Image:
            stream >> rect >> source >> number >> index;
            painter->drawImage(rect, m_images.at(index), source, Qt::ImageConversionFlags(number));
            break;
        case Text:
            stream >> point >> index >> text;
            // Drawn as one unwrapped line from its baseline point in the recorded font.
            MTextLine(text, m_fonts.at(index)).draw(painter, point);
            break;
        case MarkedText: {
            stream >> point >> index >> text;
            const QFont& font = m_fonts.at(index);
            const MTextLine marked(text, font);
            // The shift keeps the aligned edge in place. If the marked text is 40 wide and the
            // replaced text 25, right alignment shifts by 15 and centring by 7.5; left alignment
            // shifts by 0.
            const MTextLine replaced(QString(text).replace(m_mark, replacement), font);
            qreal shift = 0;
            if (m_markAlignment & Qt::AlignRight)
                shift = marked.width() - replaced.width();
            else if (m_markAlignment & Qt::AlignHCenter)
                shift = (marked.width() - replaced.width()) / 2;
            replaced.draw(painter, point + QPointF(shift, 0));
            break;
        }
        default:
            break;
        }
    }
    painter->restore();
}
