#pragma once

#include <array>

// How moving pictures are drawn: at the full level (multisampled, where the
// quality asks for it and the GL has it) or at the reduced one (one sample a
// pixel), chosen from what the frames measurably cost against the frame's
// budget, never from the renderer's name.
//
// The level never flickers. Within a motion it can only go down, once the
// full frames' typical cost is over the budget; it goes up again only
// between motions, when the reduced frames cost so little that full ones
// would, as measured when they were given up, fit well within the budget.
// A steady motion therefore changes the level at most once.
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

    Level level() const { return m_level; }

    // A moving frame drawn at the level in use, with what it cost and the
    // budget it had, both in milliseconds.
    void frameDrawn(double costMs, double budgetMs);
    // The motion ended: the picture stands still. The next motion may draw
    // at the full level again.
    void motionEnded(double budgetMs);
    // Back to the full level with nothing measured, as for a new choice of
    // quality.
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

    Level m_level = Level::Full;
    Costs m_costs;
    // The full frames' median when they were given up, and the reduced
    // frames' right after: how much more a full frame costs here.
    double m_fullCost = 0.0;
    double m_reducedCostAtDrop = 0.0;
};
