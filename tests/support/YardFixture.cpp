#include "support/YardFixture.h"

YardFixture::YardFixture()
{
    if (!m_gl.isValid())
        return;
    m_gl.makeCurrent();
    m_scene = std::make_unique<Scene>();
}

YardFixture::~YardFixture()
{
    if (m_scene) {
        m_gl.makeCurrent();
        m_scene.reset();
    }
}

void YardFixture::frame(int milliseconds)
{
    m_clock.advance(milliseconds);
    m_scene->animate(m_keyboard, m_clock);
    m_scene->updateWorldMatrix();
    m_scene->interact();
    m_scene->updateWorldMatrix();
}

void YardFixture::hold(std::initializer_list<int> keys, int frames, int milliseconds)
{
    for (int key : keys)
        m_keyboard.setPressed(key);
    for (int i = 0; i < frames; ++i)
        frame(milliseconds);
    for (int key : keys)
        m_keyboard.setReleased(key);
}

void YardFixture::driveToTheCar()
{
    hold({Qt::Key_W}, 40, routeFrameMs);
    // Jib up by 52 and the turntable 82 to the right, towards the car; then
    // the boom forward by 28 lowers the hook onto the roof: boom at 58, jib
    // at 66 degrees from the vertical.
    hold({Qt::Key_T}, 52, routeFrameMs);
    hold({Qt::Key_E}, 82, routeFrameMs);
    hold({Qt::Key_F}, 28, routeFrameMs);
}

void YardFixture::carryToTheCompactor()
{
    // Boom back by 1 and jib down by 10 (57 and 76 degrees) reach the
    // compactor's middle, 1 above the ground; then slew 154 to the right.
    hold({Qt::Key_R}, 1, routeFrameMs);
    hold({Qt::Key_G}, 10, routeFrameMs);
    hold({Qt::Key_E}, 154, routeFrameMs);
}
