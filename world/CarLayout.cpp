#include "world/CarLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Enough places for the largest yard: ten columns of eleven.
constexpr int columns = 10;
constexpr int rowsEachSide = 5;

// Colours of real cars, in the order the cars after the first take them:
// white, black, silver, red, blue, dark grey, beige and green.
const std::array<QColor, 8> carColors = {
    QColor(225, 225, 220),
    QColor(35, 35, 40),
    QColor(170, 172, 178),
    QColor(150, 25, 25),
    QColor(35, 60, 130),
    QColor(85, 88, 92),
    QColor(195, 175, 135),
    QColor(30, 85, 50),
};

// Where the crane's turntable stands at the start.
constexpr double turntableX = 0.0;
constexpr double turntableZ = -3.0;

struct Candidate
{
    double x;
    double z;
    double distance;
};

// Every place, the first car's first, then the nearest to the turntable;
// equally near, the further east, then the further north.
std::vector<Candidate> grid()
{
    std::vector<Candidate> all;
    for (int row = -rowsEachSide; row <= rowsEachSide; ++row) {
        const double start = CarLayout::firstColumn + (row % 2 != 0 ? CarLayout::stagger : 0.0);
        for (int column = 0; column < columns; ++column) {
            const double x = start - column * CarLayout::columnPitch;
            const double z = row * CarLayout::rowPitch;
            all.push_back({x, z, std::hypot(x - turntableX, z - turntableZ)});
        }
    }
    const auto first = std::find_if(all.begin(), all.end(), [](const Candidate &c) {
        return c.x == CarLayout::firstColumn && c.z == 0.0;
    });
    std::iter_swap(all.begin(), first);
    std::stable_sort(all.begin() + 1, all.end(), [](const Candidate &a, const Candidate &b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        if (a.x != b.x)
            return a.x > b.x;
        return a.z > b.z;
    });
    return all;
}

} // namespace

QVector<CarLayout::Place> CarLayout::places(int count)
{
    static const std::vector<Candidate> sorted = grid();
    count = std::clamp(count, 1, maxCars);
    QVector<Place> places;
    places.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Candidate &c = sorted[std::size_t(i)];
        places.append({QPointF(c.x, c.z), i == 0 ? QColor() : carColors[std::size_t(i - 1) % carColors.size()]});
    }
    return places;
}
