/*
 * Builds the yard and its driver only once the GL context is valid.
 */
#include "support/YardFixture.h"

YardFixture::YardFixture()
{
    if (!m_gl.isValid())
        return;
    m_gl.makeCurrent();
    m_scene = std::make_unique<Scene>();
    m_driver = std::make_unique<SceneDriver>(*m_scene);
}

YardFixture::~YardFixture()
{
    if (m_scene) {
        m_gl.makeCurrent();
        // The driver holds a reference to the scene.
        m_driver.reset();
        m_scene.reset();
    }
}
