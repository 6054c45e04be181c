#include "app/HelpOverlay.h"

#include "app/ActionMap.h"
#include "scene/InputTable.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Sizes in device-independent pixels. The panel is kept small: it covers the
// yard, and a software renderer blends each of its pixels in every frame.
constexpr int fontPixels = 13;
constexpr int padding = 8;
constexpr int columnGap = 12;
constexpr int ruleGap = 6;
constexpr qreal cornerRadius = 6.0;

// A dark blue panel that lets a little of the yard through, with pale text:
// readable over the black sky, the green ground and the grey machines alike,
// and of colours that none of them has.
const QColor panelColor(12, 20, 40, 200);
const QColor keyColor(150, 205, 255);
const QColor textColor(230, 236, 255);
const QColor ruleColor(90, 110, 150);

QString text(const char *source)
{
    return QCoreApplication::translate("HelpOverlay", source);
}

QString cameraName(YardReport::CameraView camera)
{
    switch (camera) {
    case YardReport::Overview:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "overview"));
    case YardReport::Front:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "front"));
    case YardReport::Chase:
        break;
    }
    return text(QT_TRANSLATE_NOOP("HelpOverlay", "chase"));
}

QString carText(YardReport::CarState car)
{
    switch (car) {
    case YardReport::CarOnGround:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "waiting on the ground"));
    case YardReport::CarOnHook:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "on the hook"));
    case YardReport::CarInCompactor:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "in the compactor"));
    case YardReport::CarCrushed:
        break;
    }
    return text(QT_TRANSLATE_NOOP("HelpOverlay", "crushed"));
}

QString pausedText()
{
    return text(QT_TRANSLATE_NOOP("HelpOverlay", "Paused (P resumes)"));
}

// Minutes and seconds, as a clock shows them.
QString minutesAndSeconds(long long seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString replayText(HelpOverlay::Replay::State state, long long played, long long total)
{
    if (state == HelpOverlay::Replay::Ended)
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "Replay ended (%1)")).arg(minutesAndSeconds(total));
    return text(QT_TRANSLATE_NOOP("HelpOverlay", "Replay: %1 of %2"))
        .arg(minutesAndSeconds(played), minutesAndSeconds(total));
}

QString tenths(long value)
{
    return QLocale().toString(double(value) / 10.0, 'f', 1);
}

QString hookText(YardReport::Target target, long hookTenths, long actsUnderTenths)
{
    const char *words = target == YardReport::Roof
                            ? QT_TRANSLATE_NOOP("HelpOverlay", "Hook: %1 from the roof (picks up under %2)")
                            : QT_TRANSLATE_NOOP("HelpOverlay", "Hook: %1 from the compactor (drops under %2)");
    return text(words).arg(tenths(hookTenths), tenths(actsUnderTenths));
}

// The round's own lines, under the hook's: none while the yard waits for the
// crane's first move, so that a new yard shows as the first one did.
void addRoundLines(QStringList &lines, RoundClock::State round, long roundTenths, long bestTenths, int crushed)
{
    if (round == RoundClock::Waiting)
        return;
    if (round == RoundClock::Running) {
        lines << text(QT_TRANSLATE_NOOP("HelpOverlay", "Time: %1 s")).arg(QLocale().toString(qlonglong(roundTenths / 10)));
    } else {
        lines << text(QT_TRANSLATE_NOOP("HelpOverlay", "Time: %1 s. Ctrl+N: next yard")).arg(tenths(roundTenths));
    }
    // Every car crushed set a best time, so there is no count without one.
    if (bestTenths >= 0) {
        lines << text(QT_TRANSLATE_NOOP("HelpOverlay", "Best: %1 s, cars crushed: %2"))
                     .arg(tenths(bestTenths), QLocale().toString(crushed));
    }
}

QString pictureText(const PictureFile &picture)
{
    switch (picture.outcome) {
    case PictureFile::Saved:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "Picture saved: %1")).arg(picture.path);
    case PictureFile::FolderNotWritable:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "Picture not saved: cannot write into %1")).arg(picture.path);
    case PictureFile::DiskFull:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "Picture not saved: the disk of %1 is full")).arg(picture.path);
    default:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "Picture not saved: %1")).arg(picture.reason);
    }
}

QFont panelFont(bool bold)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(fontPixels);
    font.setBold(bold);
    return font;
}

} // namespace

// What the panel's layout needs of its fonts and of the key table's words:
// the same for every status, and too slow to measure whenever a tenth
// changes.
struct PanelMeasures
{
    explicit PanelMeasures(const QStringList &keyNames)
        : keyNames(keyNames)
    {
        const QFontMetrics metrics(panelFont(false));
        const QFontMetrics keyMetrics(panelFont(true));
        lineHeight = std::max(metrics.height(), keyMetrics.height());
        for (const QString &keys : keyNames)
            keyColumn = std::max(keyColumn, keyMetrics.horizontalAdvance(keys));
        for (const ControlRow &row : controlRows)
            actionColumn = std::max(actionColumn, metrics.horizontalAdvance(controlText(row.action)));
        padKeyColumn = keyColumn;
        padActionColumn = actionColumn;
        for (const PadRow &row : padRows) {
            padKeyColumn = std::max(padKeyColumn, keyMetrics.horizontalAdvance(controlText(row.parts)));
            padActionColumn = std::max(padActionColumn, metrics.horizontalAdvance(controlText(row.action)));
        }
        for (char digit = '1'; digit <= '9'; ++digit) {
            if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widestDigit))
                widestDigit = QLatin1Char(digit);
        }
    }

    // The keys of the rows, as the table shows them.
    QStringList keyNames;
    int lineHeight = 0;
    int keyColumn = 0;
    int actionColumn = 0;
    // With the game controller's rows as well.
    int padKeyColumn = 0;
    int padActionColumn = 0;
    QChar widestDigit = QLatin1Char('0');
};

namespace {

// The panel's layout for what it shows: the key table's columns, the status
// lines and the sizes, in device-independent pixels. The panel paints in
// two parts, the key table above the status, each into its own image of
// the panel's width; both paint the one panel's background in the same
// coordinates, so that laid one under the other they are the panel painted
// whole.
class PanelLayout
{
public:
    enum Part {
        Table,
        Status
    };

    PanelLayout(bool keys, bool pad, const QStringList &status, const PanelMeasures &measures)
        : m_keys(keys)
        , m_pad(keys && pad)
        , m_keyNames(measures.keyNames)
        , m_status(status)
        , m_font(panelFont(false))
        , m_keyFont(panelFont(true))
        , m_lineHeight(measures.lineHeight)
        , m_keyWidth(m_pad ? measures.padKeyColumn : measures.keyColumn)
        , m_actionWidth(m_pad ? measures.padActionColumn : measures.actionColumn)
    {
        const QFontMetrics metrics(m_font);
        int statusWidth = 0;
        for (QString line : status) {
            // Every digit as wide as the widest: a number that changes
            // leaves the panel's width as it is, whatever the font's digits,
            // so a new tenth never widens the panel and with it the table.
            for (QChar &c : line) {
                if (c.isDigit())
                    c = measures.widestDigit;
            }
            statusWidth = std::max(statusWidth, metrics.horizontalAdvance(line));
        }
        width = 2 * padding + std::max(keys ? m_keyWidth + columnGap + m_actionWidth : 0, statusWidth);
        const int keyRows = keys ? int(std::size(controlRows)) + (m_pad ? int(std::size(padRows)) : 0) : 0;
        m_tableHeight = keys ? padding + keyRows * m_lineHeight + 2 * ruleGap + 1 : 0;
        m_height = (keys ? m_tableHeight : padding) + int(status.size()) * m_lineHeight + padding;
    }

    // The part as an image at the ratio, its own ratio set; the table is a
    // null image without the key table.
    QImage paint(Part part, qreal devicePixelRatio) const
    {
        if (part == Table && !m_keys)
            return {};
        const int tableRows = int(std::ceil(m_tableHeight * devicePixelRatio));
        const int top = part == Table ? 0 : tableRows;
        const int panelRows = int(std::ceil(m_height * devicePixelRatio));
        const int columns = int(std::ceil(width * devicePixelRatio));
        const int bottom = part == Table ? tableRows : panelRows;
        QImage image(columns, bottom - top, QImage::Format_RGBA8888_Premultiplied);
        image.setDevicePixelRatio(devicePixelRatio);
        image.fill(Qt::transparent);

        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.translate(0.0, -top / devicePixelRatio);
        painter.setPen(Qt::NoPen);
        painter.setBrush(panelColor);
        // Out to the image's last whole pixels: a panel shrunk to fit a low
        // view ends on a crisp edge, not on a faint column.
        painter.drawRoundedRect(QRectF(0, 0, columns / devicePixelRatio, panelRows / devicePixelRatio), cornerRadius,
                                cornerRadius);

        const int align = Qt::AlignLeft | Qt::AlignVCenter;
        if (part == Table) {
            int y = padding;
            const auto paintRow = [&](const QString &keys, const char *action) {
                painter.setFont(m_keyFont);
                painter.setPen(keyColor);
                painter.drawText(QRect(padding, y, m_keyWidth, m_lineHeight), align, keys);
                painter.setFont(m_font);
                painter.setPen(textColor);
                painter.drawText(QRect(padding + m_keyWidth + columnGap, y, m_actionWidth, m_lineHeight), align,
                                 controlText(action));
                y += m_lineHeight;
            };
            for (std::size_t i = 0; i < std::size(controlRows); ++i)
                paintRow(m_keyNames.value(int(i)), controlRows[i].action);
            if (m_pad) {
                for (const PadRow &row : padRows)
                    paintRow(controlText(row.parts), row.action);
            }
            painter.fillRect(QRect(padding, y + ruleGap, width - 2 * padding, 1), ruleColor);
            return image;
        }
        painter.setFont(m_font);
        painter.setPen(textColor);
        int y = m_keys ? m_tableHeight : padding;
        for (const QString &line : m_status) {
            painter.drawText(QRect(padding, y, width - 2 * padding, m_lineHeight), align, line);
            y += m_lineHeight;
        }
        return image;
    }

    int width = 0;

    // The ratio to rasterise at in a view of the height (device pixels):
    // the screen's, or less where the whole panel with a margin above and
    // below would not fit.
    // The part as a view of the given height shows it: painted at the
    // screen's ratio, where every word keeps the width it was measured at,
    // and scaled down smoothly where the panel must shrink to fit, so that
    // no word of a column runs past the panel's edge.
    QImage paintToFit(Part part, int viewHeight, qreal devicePixelRatio) const
    {
        QImage image = paint(part, devicePixelRatio);
        const qreal fitted = ratioFor(viewHeight, devicePixelRatio);
        if (image.isNull() || fitted == devicePixelRatio)
            return image;
        const int tableRows = m_keys ? int(std::ceil(m_tableHeight * fitted)) : 0;
        const int rows = part == Table ? tableRows : int(std::ceil(m_height * fitted)) - tableRows;
        QImage scaled = image.scaled(int(std::ceil(width * fitted)), std::max(rows, 1), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        scaled.setDevicePixelRatio(fitted);
        return scaled;
    }

    qreal ratioFor(int viewHeight, qreal devicePixelRatio) const
    {
        const qreal room = viewHeight - 2.0 * HelpOverlay::margin * devicePixelRatio;
        const qreal needed = m_height * devicePixelRatio;
        if (needed <= room || room <= 0.0)
            return devicePixelRatio;
        return devicePixelRatio * room / needed;
    }

private:
    bool m_keys;
    bool m_pad;
    QStringList m_keyNames;
    QStringList m_status;
    QFont m_font;
    QFont m_keyFont;
    int m_lineHeight;
    int m_keyWidth;
    int m_actionWidth;
    int m_tableHeight = 0;
    int m_height = 0;
};

} // namespace

HelpOverlay::HelpOverlay() = default;

HelpOverlay::~HelpOverlay() = default;

bool HelpOverlay::Content::operator==(const Content &other) const
{
    return keys == other.keys && keyNames == other.keyNames && pad == other.pad && camera == other.camera && car == other.car
           && cars == other.cars && yardCrushed == other.yardCrushed && compactorBusy == other.compactorBusy
           && paused == other.paused
           && target == other.target && hookTenths == other.hookTenths && actsUnderTenths == other.actsUnderTenths
           && picture == other.picture && round == other.round && roundTenths == other.roundTenths
           && bestTenths == other.bestTenths && crushed == other.crushed && replay == other.replay
           && replayedSeconds == other.replayedSeconds && replaySeconds == other.replaySeconds;
}

// The running clock shows whole seconds, so that over a still yard it asks
// for the panel once a second, which the still picture draws again over
// what it has refined.
bool HelpOverlay::changed() const
{
    return content() != m_drawn;
}

QStringList HelpOverlay::statusLines() const
{
    Content all = content();
    all.keys = true;
    return linesOf(all);
}

bool HelpOverlay::isVisible() const
{
    return !content().isEmpty();
}

// With the key table: the camera, the car, the hook, the pause, what
// follows the end and the picture's note; without it, only the hook, the
// pause and the picture's note.
QStringList HelpOverlay::linesOf(const Content &shows)
{
    QStringList lines;
    if (shows.keys) {
        lines << text(QT_TRANSLATE_NOOP("HelpOverlay", "Camera: %1")).arg(cameraName(shows.camera));
        lines << text(QT_TRANSLATE_NOOP("HelpOverlay", "Car: %1")).arg(carText(shows.car));
        if (shows.cars > 1) {
            lines << text(QT_TRANSLATE_NOOP("HelpOverlay", "Cars crushed: %1 of %2"))
                         .arg(QLocale().toString(shows.yardCrushed), QLocale().toString(shows.cars));
        }
    }
    if (shows.target != YardReport::NoTarget)
        lines << hookText(shows.target, shows.hookTenths, shows.actsUnderTenths);
    if (shows.compactorBusy)
        lines << text(QT_TRANSLATE_NOOP("HelpOverlay", "The compactor is busy: wait with the car"));
    if (shows.keys)
        addRoundLines(lines, shows.round, shows.roundTenths, shows.bestTenths, shows.crushed);
    if (shows.replay != Replay::None)
        lines << replayText(shows.replay, shows.replayedSeconds, shows.replaySeconds);
    if (shows.paused)
        lines << pausedText();
    // A finished round's line tells of Ctrl+N already.
    if (shows.keys && shows.car == YardReport::CarCrushed && shows.round != RoundClock::Finished)
        lines << text(QT_TRANSLATE_NOOP("HelpOverlay", "Ctrl+N starts a new yard"));
    if (shows.picture.outcome != PictureFile::None)
        lines << pictureText(shows.picture);
    return lines;
}

// Only what shows is kept, so that a change the panel would not show draws
// nothing: the camera and the car with the key table, the hook's distance
// in tenths while the guide shows.
HelpOverlay::Content HelpOverlay::content() const
{
    const YardReport &yard = m_status.yard;
    Content shows;
    shows.keys = m_shown;
    shows.keyNames = m_shown ? m_keyNamesSet : 0;
    shows.pad = m_shown && m_status.padPluggedIn;
    if (m_shown) {
        shows.camera = yard.camera;
        shows.car = yard.car;
        shows.cars = yard.cars;
        shows.yardCrushed = yard.crushed;
        // A yard where the crane has not moved yet shows as at start.
        const RoundClock &round = m_status.round;
        shows.round = round.state();
        if (round.state() != RoundClock::Waiting) {
            shows.roundTenths = round.state() == RoundClock::Running ? long(round.time()) * 10
                                                                     : std::lround(round.time() * 10.0);
            if (const std::optional<double> best = round.best())
                shows.bestTenths = std::lround(*best * 10.0);
            shows.crushed = round.carsCrushed();
        }
    }
    shows.paused = yard.paused;
    shows.replay = m_status.replay.state;
    if (shows.replay != Replay::None) {
        shows.replayedSeconds = m_status.replay.playedMs / 1000;
        shows.replaySeconds = m_status.replay.totalMs / 1000;
    }
    shows.compactorBusy = yard.compactorBusy;
    shows.picture = m_status.picture;
    if (m_status.guideShown && yard.target != YardReport::NoTarget) {
        shows.target = yard.target;
        shows.hookTenths = std::lround(yard.hookDistance * 10.0);
        shows.actsUnderTenths = std::lround(yard.actsUnder * 10.0);
    }
    return shows;
}

QImage HelpOverlay::render(qreal devicePixelRatio) const
{
    const Content shows = content();
    if (shows.isEmpty())
        return {};
    const PanelLayout layout(shows.keys, shows.pad, linesOf(shows), measures());
    QImage table = layout.paint(PanelLayout::Table, devicePixelRatio);
    QImage status = layout.paint(PanelLayout::Status, devicePixelRatio);
    table.setDevicePixelRatio(1.0);
    status.setDevicePixelRatio(1.0);
    QImage image(status.width(), table.height() + status.height(), QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (!table.isNull())
            painter.drawImage(0, 0, table);
        painter.drawImage(0, table.height(), status);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QPoint HelpOverlay::placement(const QSize &panel, const QSize &viewport, qreal devicePixelRatio)
{
    const int left = int(std::lround(margin * devicePixelRatio));
    // Half-way down; in a view too low for it, from the top.
    const int top = std::max(left, (viewport.height() - panel.height()) / 2);
    return QPoint(left, top);
}

void HelpOverlay::draw(const QSize &viewport, qreal devicePixelRatio, ScreenQuad &quad)
{
    const Content shows = content();
    m_drawn = shows;
    if (shows.isEmpty())
        return;
    if (shows != m_rasterised || devicePixelRatio != m_rasterisedRatio
        || viewport.height() != m_rasterisedViewHeight) {
        const PanelLayout layout(shows.keys, shows.pad, linesOf(shows), measures());
        const qreal ratio = layout.ratioFor(viewport.height(), devicePixelRatio);
        // The table keeps its texture while the help is hidden, so that F1
        // brings it back without rasterising it again.
        if (shows.keys
            && (layout.width != m_tableWidth || ratio != m_tableRatio || shows.pad != m_tablePad
                || shows.keyNames != m_tableKeyNames)) {
            m_table.setImage(layout.paintToFit(PanelLayout::Table, viewport.height(), devicePixelRatio));
            m_tableKeyNames = shows.keyNames;
            m_tableWidth = layout.width;
            m_tableRatio = ratio;
            m_tablePad = shows.pad;
            ++m_tableRasterisations;
        }
        m_statusImage.setImage(layout.paintToFit(PanelLayout::Status, viewport.height(), devicePixelRatio));
        m_rasterised = shows;
        m_rasterisedRatio = devicePixelRatio;
        m_rasterisedViewHeight = viewport.height();
    }
    const QSize table = shows.keys ? m_table.imageSize() : QSize(0, 0);
    const QSize status = m_statusImage.imageSize();
    const QPoint topLeft = placement(QSize(status.width(), table.height() + status.height()), viewport, devicePixelRatio);
    if (shows.keys)
        m_table.draw(quad, topLeft, viewport);
    m_statusImage.draw(quad, topLeft + QPoint(0, table.height()), viewport);
}

const PanelMeasures &HelpOverlay::measures() const
{
    if (!m_measures)
        m_measures = std::make_unique<PanelMeasures>(keyNames());
    return *m_measures;
}

void HelpOverlay::setKeyNames(const QStringList &rows)
{
    if (rows == m_keyNames)
        return;
    m_keyNames = rows;
    ++m_keyNamesSet;
    m_measures.reset();
}

// Worded when asked for, so that they speak the language installed by then.
QStringList HelpOverlay::keyNames() const
{
    return m_keyNames.isEmpty() ? ActionMap().allRowKeys() : m_keyNames;
}

void HelpOverlay::releaseGL()
{
    m_table.releaseGL();
    m_statusImage.releaseGL();
    m_rasterised = Content();
    m_rasterisedRatio = 0.0;
    m_rasterisedViewHeight = 0;
    m_tableWidth = 0;
    m_tableRatio = 0.0;
    m_tablePad = false;
}
