#pragma once

#include <array>

// How moving pictures are drawn: at the full level (multisampled, where the
// quality asks for it and the GL has it) or at the reduced one (one sample a
// pixel), chosen from what the frames measurably cost against the frame's
// budget, never from the renderer's name.
//
// Moving pictures begin at the reduced level: the full one is taken only
// once measured frames say it fits, so that a machine that cannot afford
// multisampled frames never makes their framebuffer. Until full frames have
// been measured here, one is taken to cost up to untriedFullFactor reduced
// ones.
//
// The level never flickers. Within a motion it can only go down, once the
// full frames' typical cost is over the budget; it goes up only between
// motions, when the reduced frames cost so little that full ones would, as
// measured when they were given up (or as taken before any was drawn), fit
// well within the budget. A steady motion therefore changes the level at
// most once.
class MovingQuality
{
public:
    enum class Level {
        Full,
        Reduced
    };

    // How many moving frames of one level are judged together: their median,
    // so that one stalled frame decides nothing.
    static constexpr int framesJudged = 5;
    // Full frames come back only where they would take at most this share
    // of the budget: well below the line they were dropped at.
    static constexpr double comeBackShare = 0.7;
    // What a full frame is taken to cost against a reduced one before any
    // was measured: as many times as four samples a pixel can make it.
    static constexpr double untriedFullFactor = 4.0;

    Level level() const { return m_level; }

    // A moving frame drawn at the level in use, with what it cost and the
    // budget it had, both in milliseconds.
    void frameDrawn(double costMs, double budgetMs);
    // The motion ended: the picture stands still. The next motion may draw
    // at the full level.
    void motionEnded(double budgetMs);
    // Back to the reduced level with nothing measured, as for a new choice
    // of quality.
    void reset();

private:
    struct Costs
    {
        std::array<double, framesJudged> last{};
        int count = 0;

        void add(double costMs);
        void clear() { count = 0; }
        bool isJudged() const { return count >= framesJudged; }
        double median() const;
    };

    Level m_level = Level::Reduced;
    Costs m_costs;
    // The full frames' median when they were given up, and the reduced
    // frames' right after: how much more a full frame costs here. Both 0
    // while full frames have not been given up.
    double m_fullCost = 0.0;
    double m_reducedCostAtDrop = 0.0;
};
