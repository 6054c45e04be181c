#include "app/HelpOverlay.h"

#include "app/KeyHelp.h"
#include "render/ScreenQuad.h"
#include "world/Scene.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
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
    case 0:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "overview"));
    case 1:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "front"));
    default:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "chase"));
    }
}

QString carText(HelpOverlay::CarState car)
{
    switch (car) {
    case HelpOverlay::CarOnGround:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "waiting on the ground"));
    case HelpOverlay::CarOnHook:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "on the hook"));
    case HelpOverlay::CarInCompactor:
        return text(QT_TRANSLATE_NOOP("HelpOverlay", "in the compactor"));
    case HelpOverlay::CarCrushed:
        break;
    }
    return text(QT_TRANSLATE_NOOP("HelpOverlay", "crushed"));
}

QString pausedText()
{
    return text(QT_TRANSLATE_NOOP("HelpOverlay", "Paused (P resumes)"));
}

} // namespace

HelpOverlay::HelpOverlay() = default;

HelpOverlay::~HelpOverlay() = default;

HelpOverlay::Status HelpOverlay::statusOf(Scene &scene, bool paused)
{
    Status status;
    status.camera = scene.activeCameraIndex();
    if (status.camera < 0 || status.camera > 2)
        status.camera = 2;
    switch (scene.transferState()) {
    case Scene::OnGround:
        status.car = CarOnGround;
        break;
    case Scene::OnHook:
        status.car = CarOnHook;
        break;
    case Scene::InCompactor:
        // The compactor goes back to rest once its one cycle is over.
        status.car = scene.compactor().phase() == Compactor::Idle ? CarCrushed : CarInCompactor;
        break;
    }
    status.paused = paused;
    return status;
}

QStringList HelpOverlay::statusLines() const
{
    QStringList lines;
    lines << text(QT_TRANSLATE_NOOP("HelpOverlay", "Camera: %1")).arg(cameraName(m_status.camera));
    lines << text(QT_TRANSLATE_NOOP("HelpOverlay", "Car: %1")).arg(carText(m_status.car));
    if (m_status.paused)
        lines << pausedText();
    if (m_status.car == CarCrushed)
        lines << text(QT_TRANSLATE_NOOP("HelpOverlay", "Ctrl+N starts a new yard"));
    return lines;
}

HelpOverlay::Content HelpOverlay::content() const
{
    Content shows;
    if (m_shown) {
        shows.keys = true;
        shows.status = m_status;
    } else {
        shows.status.paused = m_status.paused;
    }
    return shows;
}

QImage HelpOverlay::render(qreal devicePixelRatio) const
{
    const Content shows = content();
    if (!shows.keys && !shows.status.paused)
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
        for (const KeyHelp &key : keyHelp) {
            keyWidth = std::max(keyWidth, keyMetrics.horizontalAdvance(text(key.keys)));
            actionWidth = std::max(actionWidth, metrics.horizontalAdvance(text(key.action)));
        }
    }
    const QStringList status = shows.keys ? statusLines() : QStringList{pausedText()};
    int statusWidth = 0;
    for (const QString &line : status)
        statusWidth = std::max(statusWidth, metrics.horizontalAdvance(line));

    const int keyRows = shows.keys ? int(std::size(keyHelp)) : 0;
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
        for (const KeyHelp &key : keyHelp) {
            painter.setFont(keyFont);
            painter.setPen(keyColor);
            painter.drawText(QRect(padding, y, keyWidth, lineHeight), keyAlign, text(key.keys));
            painter.setFont(font);
            painter.setPen(textColor);
            painter.drawText(QRect(padding + keyWidth + columnGap, y, actionWidth, lineHeight), keyAlign,
                             text(key.action));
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
    if (!shows.keys && !shows.status.paused)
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
