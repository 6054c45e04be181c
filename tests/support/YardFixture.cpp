/*
 * Builds the scene first, as the driver is made from it, and destroys it last.
 */
#include "support/YardFixture.h"

YardFixture::YardFixture()
    : m_scene(std::make_unique<Scene>())
    , m_driver(std::make_unique<SceneDriver>(*m_scene))
{
}

YardFixture::~YardFixture()
{
    m_driver.reset();
    m_scene.reset();
}
