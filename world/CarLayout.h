#pragma once

#include <QColor>
#include <QPointF>
#include <QVector>

// Where the cars of a yard stand and what colour they are, by a fixed rule,
// so that a yard of so many cars always looks the same and its times
// compare.
//
// The first car is the yard's own: parked at (-7, 0, 0), in the meshes'
// grey. The others stand in rows on the yard's west side, away from the
// crane's start and the compactor, long axis along z: rows 6 apart along z,
// the cars of a row 6 apart along x, every other row set 2 further east, so
// that no car touches another (each is 2.4 wide and 4 long). Of those
// places, the nearer the crane's turntable at the start, the sooner a car
// stands there: each further car is a little harder to reach. The second
// car, at (-5, 0, -6), is as far from the turntable after the first car's
// drive as the first car is, so the arm that reached the first reaches it
// by slewing alone.
class CarLayout
{
public:
    // The largest yard.
    static constexpr int maxCars = 100;

    struct Place
    {
        // On the ground, in the yard's x and z; the car's long axis along z.
        QPointF at;
        // Invalid for the first car, which keeps the meshes' own colour.
        QColor color;
    };

    // The places of a yard of count cars (1 to maxCars); a yard of n cars
    // is the first n places of a larger one.
    static QVector<Place> places(int count);

    // The rows' spacing, the first car's row's first place, and how much
    // further east every other row begins.
    static constexpr double columnPitch = 6.0;
    static constexpr double rowPitch = 6.0;
    static constexpr double firstColumn = -7.0;
    static constexpr double stagger = 2.0;
};
