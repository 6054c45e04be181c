#pragma once

#include "app/PictureFile.h"
#include "render/ScreenQuad.h"
#include "world/RoundClock.h"
#include "world/YardReport.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <memory>

struct PanelMeasures;

// The help over the picture: every row of the input table and, below it, the
// status: the camera in use, what the car is doing, how far the hook is from
// its next target, whether the yard is paused, once the car is crushed, how
// to start again, and for a few seconds where a picture went. It sits on a semi-opaque panel at the left of the
// view, half-way down, clear of the sky at the top and of the ground in
// front at the bottom. With the help hidden, the hook's distance, a paused
// yard and a picture's note still show on a small panel of their own. The status is the
// yard's report, only worded here.
//
// The panel is laid out and rasterised at the screen's device pixel ratio
// only when what it says changes, in two textures drawn as two quads, one
// under the other: the key table, which only changes with the panel's
// width, and the status, which follows the frame (the hook's distance in
// tenths). A new tenth rasterises a few lines, not the whole panel. In a
// view too low for the whole panel with a margin above and below, it is
// rasterised smaller, so that no row is cut off.
class HelpOverlay
{
public:
    // A replay's progress, told with the pause whether the key help shows
    // or not.
    struct Replay
    {
        enum State {
            None,
            Playing,
            Ended
        };
        State state = None;
        // The recorded play so far and in all.
        long long playedMs = 0;
        long long totalMs = 0;
    };

    struct Status
    {
        YardReport yard;
        // The hook's distance is told while the hook guide shows.
        bool guideShown = true;
        // The picture last saved, or why it could not be; None when there
        // is nothing to tell.
        PictureFile picture;
        // A game controller is plugged in: its layout shows under the keys.
        bool padPluggedIn = false;
        // The round's time, the best time and the cars crushed, told with
        // the key help once there is anything to tell.
        RoundClock round{};
        Replay replay{};
    };

    // Distance from the view's left edge, in device-independent pixels.
    static constexpr int margin = 12;

    HelpOverlay();
    ~HelpOverlay();

    HelpOverlay(const HelpOverlay &) = delete;
    HelpOverlay &operator=(const HelpOverlay &) = delete;

    bool isShown() const { return m_shown; }
    void setShown(bool shown) { m_shown = shown; }
    const Status &status() const { return m_status; }
    void setStatus(const Status &status) { m_status = status; }

    // The keys of the input table's rows as they are bound, as the action
    // map words them, in the rows' order; until set, the keys bound at
    // start.
    void setKeyNames(const QStringList &rows);
    QStringList keyNames() const;

    // The status as the panel words it, a line each.
    QStringList statusLines() const;
    // Whether anything shows over the picture.
    bool isVisible() const;
    // True when the overlay would look different from its last draw(): a
    // running round's time does once a second.
    bool changed() const;

    // The panel as it shows at the given device pixel ratio, its own ratio
    // set, the key table and the status in one image; a null image when
    // nothing shows.
    QImage render(qreal devicePixelRatio) const;
    // Where the panel goes in a viewport of the given size, in device pixels
    // from its top left.
    static QPoint placement(const QSize &panel, const QSize &viewport, qreal devicePixelRatio);

    // Draws the overlay over the picture in a viewport of the given size in
    // device pixels with the quad, rasterising it first if it changed. Needs
    // the GL context current, the same one every time until releaseGL().
    void draw(const QSize &viewport, qreal devicePixelRatio, ScreenQuad &quad);
    // Frees the GL objects, with their context current.
    void releaseGL();

    // How many times draw() has rasterised the key table.
    int tableRasterisations() const { return m_tableRasterisations; }

private:
    // What the panel shows, as it words it; two states that show the same
    // compare equal. Distances count in tenths, as they are shown.
    struct Content
    {
        bool keys = false;
        // Which key names the table shows: a new set of names, a new table.
        int keyNames = 0;
        // The game controller's rows under the keys'.
        bool pad = false;
        YardReport::CameraView camera = YardReport::Overview;
        YardReport::CarState car = YardReport::CarOnGround;
        // The yard's cars and how many are crushed, told for a yard of more
        // than one.
        int cars = 1;
        int yardCrushed = 0;
        bool compactorBusy = false;
        bool paused = false;
        // The hook's target and its distances, or NoTarget when no distance
        // shows.
        YardReport::Target target = YardReport::NoTarget;
        long hookTenths = 0;
        long actsUnderTenths = 0;
        PictureFile picture;
        // The round's time in tenths of a second: whole seconds while it
        // runs, so that the status changes once a second; the best time, -1
        // for none.
        RoundClock::State round = RoundClock::Waiting;
        long roundTenths = 0;
        long bestTenths = -1;
        int crushed = 0;
        // A replay's state and its times in whole seconds, so that the
        // status changes once a second.
        Replay::State replay = Replay::None;
        long long replayedSeconds = 0;
        long long replaySeconds = 0;

        bool isEmpty() const
        {
            return replay == Replay::None && !keys && !paused && !compactorBusy && target == YardReport::NoTarget
                   && picture.outcome == PictureFile::None;
        }
        bool operator==(const Content &other) const;
        bool operator!=(const Content &other) const { return !(*this == other); }
    };

    Content content() const;
    static QStringList linesOf(const Content &shows);
    // Measured once, for the words the panel has while it lives.
    const PanelMeasures &measures() const;

    bool m_shown = true;
    Status m_status;
    QStringList m_keyNames;
    int m_keyNamesSet = 0;
    int m_tableKeyNames = 0;
    mutable std::unique_ptr<PanelMeasures> m_measures;
    // As last drawn, and as the textures hold it: the status's content, and
    // the table's width and whether it shows.
    Content m_drawn;
    Content m_rasterised;
    qreal m_rasterisedRatio = 0.0;
    int m_rasterisedViewHeight = 0;
    int m_tableWidth = 0;
    qreal m_tableRatio = 0.0;
    bool m_tablePad = false;
    OverlayImage m_table;
    OverlayImage m_statusImage;
    int m_tableRasterisations = 0;
};
