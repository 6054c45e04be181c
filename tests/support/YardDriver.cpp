#include "support/YardDriver.h"

#include "scene/KeyboardControls.h"

#include <Qt>

void YardDriver::hold(std::initializer_list<int> keys, int frames, int milliseconds)
{
    for (int key : keys)
        press(key);
    for (int i = 0; i < frames; ++i)
        frame(milliseconds);
    for (int key : keys)
        release(key);
}

void YardDriver::driveToTheCar()
{
    hold({Qt::Key_W}, 40);
    // Jib up by 52 and the turntable 82 to the right, towards the car; then
    // the boom forward by 28 lowers the hook onto the roof: boom at 58, jib
    // at 66 degrees from the vertical.
    hold({Qt::Key_T}, 52);
    hold({Qt::Key_E}, 82);
    hold({Qt::Key_F}, 28);
}

void YardDriver::carryToTheCompactor()
{
    // Boom back by 1 and jib down by 10 (57 and 76 degrees) reach the
    // compactor's middle, 1 above the ground; then slew 154 to the right.
    hold({Qt::Key_R}, 1);
    hold({Qt::Key_G}, 10);
    hold({Qt::Key_E}, 154);
}

void YardDriver::fetchTheSecondCar()
{
    // Jib up by 10 and boom forward by 1: boom at 58 and jib at 66 again.
    // The turntable has turned 236 to the right since the start; the second
    // car lies 135 to the right of the crane's heading, 7.07 away.
    hold({Qt::Key_T}, 10);
    hold({Qt::Key_F}, 1);
    hold({Qt::Key_Q}, 101);
    hold({Qt::Key_E}, 101);
    hold({Qt::Key_R}, 1);
    hold({Qt::Key_G}, 10);
}

void SceneDriver::frame(int milliseconds)
{
    m_input.frameMs = milliseconds;
    KeyboardControls::fillHeldKeys(m_keys, m_input.controls);
    m_frame.run(m_scene, m_input);
    m_input.camera.endFrame();
}
