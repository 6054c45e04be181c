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
