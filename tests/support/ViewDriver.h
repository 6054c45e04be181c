#pragma once

#include "support/YardDriver.h"

class GLWidget;

// Drives the program's own view along the route: keys go to it as key
// events, frames are its run's own frames of the given length, with its
// clock, its key taps, the one frame function and the view's draw.
class ViewDriver : public YardDriver
{
public:
    explicit ViewDriver(GLWidget &view)
        : m_view(view)
    {
    }

    void frame(int milliseconds) override;
    void press(int key) override;
    void release(int key) override;

private:
    GLWidget &m_view;
};
