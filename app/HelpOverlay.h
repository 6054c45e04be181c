#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <memory>

class Scene;
class ScreenQuad;

// The help over the picture: every key of the key table and, below it, the
// status: the camera in use, what the car is doing, whether the yard is
// paused, and once the car is crushed, how to start again. It sits on a
// semi-opaque panel at the left of the view, half-way down, clear of the sky
// at the top and of the ground in front at the bottom. With the help hidden,
// a paused yard still says so on a panel of its own.
//
// The panel is laid out and rasterised at the screen's device pixel ratio
// only when what it says changes; a frame draws it as one textured quad.
class HelpOverlay
{
public:
    enum CarState { CarOnGround, CarOnHook, CarInCompactor, CarCrushed };

    struct Status
    {
        int camera = 0;
        CarState car = CarOnGround;
        bool paused = false;

        bool operator==(const Status &other) const
        {
            return camera == other.camera && car == other.car && paused == other.paused;
        }
        bool operator!=(const Status &other) const { return !(*this == other); }
    };

    // Distance from the view's left edge, in device-independent pixels.
    static constexpr int margin = 12;

    // The status of the yard as its last frame left it.
    static Status statusOf(Scene &scene, bool paused);

    HelpOverlay();
    ~HelpOverlay();

    HelpOverlay(const HelpOverlay &) = delete;
    HelpOverlay &operator=(const HelpOverlay &) = delete;

    bool isShown() const { return m_shown; }
    void setShown(bool shown) { m_shown = shown; }
    const Status &status() const { return m_status; }
    void setStatus(const Status &status) { m_status = status; }

    // The status as the panel words it, a line each.
    QStringList statusLines() const;
    // Whether anything shows over the picture.
    bool isVisible() const { return m_shown || m_status.paused; }
    // True when the overlay would look different from its last draw().
    bool changed() const { return content() != m_drawn; }

    // The panel as it shows at the given device pixel ratio, its own ratio
    // set; a null image when nothing shows.
    QImage render(qreal devicePixelRatio) const;
    // Where the panel goes in a viewport of the given size, in device pixels
    // from its top left.
    static QPoint placement(const QSize &panel, const QSize &viewport, qreal devicePixelRatio);

    // Draws the overlay over the picture in a viewport of the given size in
    // device pixels, rasterising it first if it changed. Needs the GL
    // context current, the same one every time until releaseGL().
    void draw(const QSize &viewport, qreal devicePixelRatio);
    // Frees the GL objects, with their context current.
    void releaseGL();

private:
    // What the panel shows; two states that show the same compare equal.
    struct Content
    {
        bool keys = false;
        Status status;

        bool operator==(const Content &other) const { return keys == other.keys && status == other.status; }
        bool operator!=(const Content &other) const { return !(*this == other); }
    };

    Content content() const;

    bool m_shown = true;
    Status m_status;
    // As last drawn, and as the texture holds it.
    Content m_drawn;
    Content m_rasterised;
    qreal m_rasterisedRatio = 0.0;
    std::unique_ptr<ScreenQuad> m_quad;
};
