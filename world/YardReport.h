#pragma once

// What the player needs to know of the yard, as its last frame left it, in
// one plain value: the shell only words it.
struct YardReport
{
    // The yard's cameras, numbered as their keys from 0; the yard keeps its
    // active camera in this type too.
    enum CameraView {
        Overview = 0,
        Front = 1,
        Chase = 2
    };
    enum CarState {
        CarOnGround,
        CarOnHook,
        CarInCompactor,
        CarCrushed
    };
    // Where the hook has to go next: the nearest waiting car's roof, the
    // compactor while a car hangs on the hook; nowhere once every car is in
    // the compactor.
    enum Target {
        NoTarget,
        Roof,
        Compactor
    };

    CameraView camera = Overview;
    // Of the car the player has to do with: the one on the hook, else the
    // nearest waiting, else the last in the compactor.
    CarState car = CarOnGround;
    // The yard's cars, and how many of them went into the compactor.
    int cars = 1;
    int crushed = 0;
    // A car hangs over the compactor, which is busy and takes none.
    bool compactorBusy = false;
    Target target = Roof;
    // From the hook's reference point to the target's, and the distance
    // under which the hook acts on it (picks up, drops).
    double hookDistance = 0.0;
    double actsUnder = 0.0;
    bool paused = false;
};
