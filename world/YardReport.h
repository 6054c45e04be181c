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
    // Where the hook has to go next: the car's roof while the car waits,
    // the compactor while the car hangs on the hook; nowhere after that.
    enum Target {
        NoTarget,
        Roof,
        Compactor
    };

    CameraView camera = Overview;
    CarState car = CarOnGround;
    Target target = Roof;
    // From the hook's reference point to the target's, and the distance
    // under which the hook acts on it (picks up, drops).
    double hookDistance = 0.0;
    double actsUnder = 0.0;
    bool paused = false;
};
