#include "app/HelpOverlay.h"

#include "render/ScreenQuad.h"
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

QString cameraName(int camera)
{
    switch (camera) {
    case YardReport::Overview:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "overview"));
    case YardReport::Front:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "front"));
    default:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "chase"));
    }
}

QString carText(int car)
{
    switch (car) {
    case YardReport::CarOnGround:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "waiting on the ground"));
    case YardReport::CarOnHook:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "on the hook"));
    case YardReport::CarInCompactor:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "in the compactor"));
    default:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "crushed"));
    }
}

QString pausedText()
{
    return text(QT_TRANSLATE_NOOP("HelpOverlay", "Paused (P resumes)"));
}

QString tenths(long value)
{
    return QLocale().toString(double(value) / 10.0, 'f', 1);
}

QString hookText(int target, long hookTenths, long actsUnderTenths)
{
    const char *words = target == YardReport::Roof
        ? QT_TRANSLATE_NOOP("HelpOverlay", "Hook: %1 from the roof (picks up under %2)")
        : QT_TRANSLATE_NOOP("HelpOverlay", "Hook: %1 from the compactor (drops under %2)");
    return text(words).arg(tenths(hookTenths), tenths(actsUnderTenths));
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

} // namespace

HelpOverlay::HelpOverlay() = default;

HelpOverlay::~HelpOverlay() = default;

bool HelpOverlay::Content::operator==(const Content &other) const
{
    return keys == other.keys && camera == other.camera && car == other.car && paused == other.paused
        && target == other.target && hookTenths == other.hookTenths && actsUnderTenths == other.actsUnderTenths
        && picture == other.picture;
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
    }
    if (shows.target != YardReport::NoTarget)
        lines << hookText(shows.target, shows.hookTenths, shows.actsUnderTenths);
    if (shows.paused)
        lines << pausedText();
    if (shows.keys && shows.car == YardReport::CarCrushed)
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
    if (m_shown) {
        shows.camera = yard.camera;
        shows.car = yard.car;
    }
    shows.paused = yard.paused;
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

    QFont font = QGuiApplication::font();
    font.setPixelSize(fontPixels);
    QFont keyFont = font;
    keyFont.setBold(true);
    const QFontMetrics metrics(font);
    const QFontMetrics keyMetrics(keyFont);
    const int lineHeight = std::max(metrics.height(), keyMetrics.height());

    int keyWidth = 0;
    int actionWidth = 0;
    if (shows.keys) {
        for (const ControlRow &row : controlRows) {
            keyWidth = std::max(keyWidth, keyMetrics.horizontalAdvance(controlText(row.keys)));
            actionWidth = std::max(actionWidth, metrics.horizontalAdvance(controlText(row.action)));
        }
    }
    const QStringList status = linesOf(shows);
    int statusWidth = 0;
    for (const QString &line : status)
        statusWidth = std::max(statusWidth, metrics.horizontalAdvance(line));

    const int keyRows = shows.keys ? int(std::size(controlRows)) : 0;
    const int tableHeight = keyRows * lineHeight + (shows.keys ? 2 * ruleGap + 1 : 0);
    const int width = 2 * padding + std::max(keyWidth + columnGap + actionWidth, statusWidth);
    const int height = 2 * padding + tableHeight + int(status.size()) * lineHeight;

    QImage image(int(std::ceil(width * devicePixelRatio)), int(std::ceil(height * devicePixelRatio)),
                 QImage::Format_RGBA8888_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(panelColor);
    painter.drawRoundedRect(QRectF(0, 0, width, height), cornerRadius, cornerRadius);

    int y = padding;
    const int keyAlign = Qt::AlignLeft | Qt::AlignVCenter;
    if (shows.keys) {
        for (const ControlRow &row : controlRows) {
            painter.setFont(keyFont);
            painter.setPen(keyColor);
            painter.drawText(QRect(padding, y, keyWidth, lineHeight), keyAlign, controlText(row.keys));
            painter.setFont(font);
            painter.setPen(textColor);
            painter.drawText(QRect(padding + keyWidth + columnGap, y, actionWidth, lineHeight), keyAlign,
                             controlText(row.action));
            y += lineHeight;
        }
        y += ruleGap;
        painter.fillRect(QRect(padding, y, width - 2 * padding, 1), ruleColor);
        y += 1 + ruleGap;
    }
    painter.setFont(font);
    painter.setPen(textColor);
    for (const QString &line : status) {
        painter.drawText(QRect(padding, y, width - 2 * padding, lineHeight), keyAlign, line);
        y += lineHeight;
    }
    return image;
}

QPoint HelpOverlay::placement(const QSize &panel, const QSize &viewport, qreal devicePixelRatio)
{
    const int left = int(std::lround(margin * devicePixelRatio));
    // Half-way down; in a view too low for it, from the top.
    const int top = std::max(left, (viewport.height() - panel.height()) / 2);
    return QPoint(left, top);
}

void HelpOverlay::draw(const QSize &viewport, qreal devicePixelRatio)
{
    const Content shows = content();
    m_drawn = shows;
    if (shows.isEmpty())
        return;
    if (!m_quad) {
        m_quad = std::make_unique<ScreenQuad>();
        m_quad->load();
    }
    if (shows != m_rasterised || devicePixelRatio != m_rasterisedRatio) {
        m_quad->setImage(render(devicePixelRatio));
        m_rasterised = shows;
        m_rasterisedRatio = devicePixelRatio;
    }
    m_quad->draw(placement(m_quad->imageSize(), viewport, devicePixelRatio), viewport);
}

void HelpOverlay::releaseGL()
{
    m_quad.reset();
    m_rasterised = Content();
    m_rasterisedRatio = 0.0;
}
