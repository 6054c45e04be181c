/*
 * Chooses between full and reduced frames from the median of a small ring of recent costs. A drawn
 * frame may lower the level, the end of a motion may raise it, and the costs noted around a drop
 * outlive the ring to predict what full frames would take.
 */
#include "render/MovingQuality.h"

#include <algorithm>

void MovingQuality::Costs::add(double costMs)
{
    // The ring overwrites its oldest cost: with 5 places, the seventh frame (count 6) goes into
    // place 1.
    last[std::size_t(count % framesJudged)] = costMs;
    ++count;
}

double MovingQuality::Costs::median() const
{
    std::array<double, framesJudged> sorted = last;
    std::sort(sorted.begin(), sorted.end());
    return sorted[framesJudged / 2];
}

void MovingQuality::frameDrawn(double costMs, double budgetMs)
{
    m_costs.add(costMs);
    if (!m_costs.isJudged())
        return;
    if (m_level == Level::Full) {
        const double cost = m_costs.median();
        if (cost > budgetMs) {
            m_level = Level::Reduced;
            m_fullCost = cost;
            m_reducedCostAtDrop = 0.0;
            // Emptied so that full and reduced frames are never judged in one median.
            m_costs.clear();
        }
    } else if (m_fullCost > 0.0 && m_reducedCostAtDrop <= 0.0) {
        m_reducedCostAtDrop = m_costs.median();
    }
}

// Full frames cost what they did, in the same proportion to the reduced
// ones: a smaller window or a quieter machine shows in the reduced frames.
void MovingQuality::motionEnded(double budgetMs)
{
    const bool fullMeasured = m_fullCost > 0.0;
    if (m_level == Level::Reduced && m_costs.isJudged() && (!fullMeasured || m_reducedCostAtDrop > 0.0)) {
        // A full cost of 20 ms against 5 at the drop gives a factor of 4. Reduced frames now at
        // 2.5 ms then predict 10, which fits a budget of 16, whose limit is 11.2.
        const double factor = fullMeasured ? m_fullCost / m_reducedCostAtDrop : untriedFullFactor;
        const double fullNow = m_costs.median() * factor;
        if (fullNow <= comeBackShare * budgetMs) {
            m_level = Level::Full;
            m_fullCost = 0.0;
            m_reducedCostAtDrop = 0.0;
        }
    }
    m_costs.clear();
}

void MovingQuality::reset()
{
    m_level = Level::Reduced;
    m_costs.clear();
    m_fullCost = 0.0;
    m_reducedCostAtDrop = 0.0;
}
