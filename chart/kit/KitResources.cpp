/*
 * Loads pictures and cursors from Qt resource paths, drawing its own 32 x 32 artwork for the known
 * cursor names when no cursor resource exists. The colour helpers compare only the RGB bits of
 * each pixel. It also keeps a process-wide list of teardown callbacks, registered once per
 * application with qAddPostRoutine and run in reverse order when the application object goes.
 */
#include "KitResources.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPolygon>
#include <vector>

namespace kit {

namespace {

// Deliberately never destroyed: it holds no Qt object itself.
std::vector<std::function<void()>>& teardowns()
{
    static auto* list = new std::vector<std::function<void()>>;
    return *list;
}

void runTeardowns()
{
    // Swapping the list out empties it, so the next application's first registration adds the post
    // routine again, and a callback that registers another does not change the vector being
    // walked.
    std::vector<std::function<void()>> drops;
    drops.swap(teardowns());
    // The last registered is dropped first.
    for (auto it = drops.rbegin(); it != drops.rend(); ++it)
        (*it)();
}

struct CursorEntry {
    const char* name;
    int hotX, hotY;
};

// Hot spots of the chart's cursors (32 x 32 pictures).
constexpr CursorEntry kCursors[] = {
    {"CUR_PEN0", 1, 30}, {"CUR_PEN1", 1, 30}, {"CUR_UP", 15, 1},
    {"CUR_DOWN", 16, 30}, {"CUR_LEFT", 1, 16}, {"CUR_RIGHT", 30, 15},
};

// An exact, case-sensitive match against the table.
const CursorEntry* findCursor(QStringView name)
{
    for (const auto& e : kCursors)
        if (name == QLatin1String(e.name))
            return &e;
    return nullptr;
}

QPolygon arrowHead(int rotateQuarterTurns)
{
    // An arrow pointing up with its tip at (15, 1), rotated about the centre.
    QPolygon p({QPoint(15, 1), QPoint(26, 12), QPoint(19, 12), QPoint(19, 28), QPoint(11, 28), QPoint(11, 12),
                QPoint(4, 12)});
    for (int k = 0; k < rotateQuarterTurns; ++k)
        for (QPoint& pt : p)
            pt = QPoint(31 - pt.y(), pt.x()); // a quarter turn clockwise
    return p;
}

} // namespace

QImage applyColorKey(const QImage& image, Color key)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is ignored in the comparison; a matching pixel becomes fully transparent.
    const QRgb k = toQColor(key).rgb() & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & 0xFFFFFF) == k)
                row[x] = 0;
    }
    return out;
}

QPixmap loadBitmap(QStringView name, std::optional<Color> transparentKey)
{
    const QString path = QStringLiteral(":/chart/bitmaps/") + name.toString() + QStringLiteral(".png");
    QImage img;
    // A missing or undecodable file gives a null pixmap.
    if (!QFile::exists(path) || !img.load(path))
        return {};
    if (transparentKey)
        img = applyColorKey(img, *transparentKey);
    return QPixmap::fromImage(img);
}

QImage cursorImage(QStringView name)
{
    if (!findCursor(name))
        return {};
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    if (name.startsWith(QLatin1String("CUR_PEN"))) {
        // a pencil from the lower left tip up to the right
        const QPolygon body({QPoint(1, 30), QPoint(4, 22), QPoint(22, 4), QPoint(27, 9), QPoint(9, 27)});
        // CUR_PEN0 and CUR_PEN1 differ only in fill: a name ending in '1' is dark blue.
        p.setBrush(name.endsWith(QLatin1Char('1')) ? QColor(Qt::darkBlue) : QColor(Qt::black));
        p.drawPolygon(body);
        p.drawLine(4, 22, 9, 27);
    } else {
        // CUR_UP keeps the unrotated arrow.
        int turns = 0;
        if (name == QLatin1String("CUR_RIGHT"))
            turns = 1;
        else if (name == QLatin1String("CUR_DOWN"))
            turns = 2;
        else if (name == QLatin1String("CUR_LEFT"))
            turns = 3;
        p.drawPolygon(arrowHead(turns));
    }
    return img;
}

QCursor loadCursor(QStringView name)
{
    const CursorEntry* e = findCursor(name);
    const QString path = QStringLiteral(":/chart/cursors/") + name.toString() + QStringLiteral(".png");
    QImage img;
    // No resource falls back to the drawn image; an unknown name then has none and gets the arrow
    // cursor.
    if (!QFile::exists(path) || !img.load(path))
        img = cursorImage(name);
    if (img.isNull())
        return QCursor(Qt::ArrowCursor);
    // A resource whose name is not in the table gets QCursor's default hot spot.
    return e ? QCursor(QPixmap::fromImage(img), e->hotX, e->hotY) : QCursor(QPixmap::fromImage(img));
}

void replaceColor(QImage& image, Color from, Color to)
{
    // Other formats are converted so that each row can be read as 32-bit pixels.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb f = toQColor(from).rgb() & 0xFFFFFF;
    const QRgb t = toQColor(to).rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == f && qAlpha(row[x]) != 0)
                row[x] = (row[x] & 0xFF000000) | t;
    }
}

void atApplicationTeardown(std::function<void()> drop)
{
    auto& list = teardowns();
    // The application runs its post routines once, then forgets them.
    if (list.empty())
        qAddPostRoutine(&runTeardowns);
    list.push_back(std::move(drop));
}

} // namespace kit
