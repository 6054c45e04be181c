/*
 * Draws the same posed yard twice into one offscreen target and compares the two pictures byte for
 * byte. The first picture starts from the state the fixture sets up, the second from that state
 * with one thing disturbed. Two renderers, loaded alike before either picture, do the drawing.
 * Each data row names a state, and that text picks the branch that disturbs it, so the list of
 * names and the chain of branches must change together.
 */
#include "app/HelpOverlay.h"
#include "render/Renderer.h"
#include "support/GLFixture.h"
#include "support/YardDriver.h"
#include "world/FramePasses.h"
#include "world/Scene.h"

#include <QOpenGLFramebufferObject>
#include <QtTest>

#include <functional>
#include <vector>

namespace {

constexpr int width = 320;
constexpr int height = 200;

std::vector<unsigned char> readTarget(GLFixture &gl)
{
    // 320 x 200 x 4 = 256000 bytes; the reading below relies on this size, with no padding between
    // rows.
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    QOpenGLFunctions &f = gl.functions();
    // Bound again here, since the drawing before may have left another framebuffer bound.
    gl.framebuffer().bind();
    f.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    f.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Counts bytes, not pixels: one pixel wrong in red, green and blue adds 3. Both pictures must have
// the same size, as only the first one's bounds the loop.
int differingBytes(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}

} // namespace

// The frame's passes: each sets the GL state it relies on, so that the
// first picture is right whatever was left before it, the key help's
// drawing included. Each picture is a new renderer's first, so that its
// shadow pass draws the map under the state left, not a map drawn before.
class FrameTest : public QObject
{
    Q_OBJECT

private slots:
    void firstPictureIsRightWhateverStateWasLeft_data();
    void firstPictureIsRightWhateverStateWasLeft();
};

void FrameTest::firstPictureIsRightWhateverStateWasLeft_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("shadows");

    for (bool shadows : {false, true}) {
        const char *with = shadows ? "with shadows" : "without shadows";
        // A name that matches no branch of the test ends in its last one, which draws the key
        // help.
        for (const char *state : {"depth test off", "depth test GL_GREATER", "depth writes off", "blending on",
                                  "colour writes off", "faces culled", "depth offset", "another framebuffer",
                                  "another viewport", "the key help drawn"})
            QTest::addRow("%s, %s", state, with) << QString::fromLatin1(state) << shadows;
    }
}

void FrameTest::firstPictureIsRightWhateverStateWasLeft()
{
    QFETCH(QString, state);
    QFETCH(bool, shadows);

    // Declared first and so destroyed last: the framebuffer object below still needs the context
    // when it goes.
    GLFixture gl(QSize(width, height));
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    const RenderQuality quality{shadows, false};
    Renderer before;
    before.setQuality(quality);
    QVERIFY(before.load());
    // Without this, a row "with shadows" could compare two pictures that both lack them, and pass.
    QCOMPARE(before.drawsShadows(), shadows);
    Renderer after;
    after.setQuality(quality);
    QVERIFY(after.load());
    HelpOverlay help;
    QOpenGLFramebufferObject other(QSize(16, 16), QOpenGLFramebufferObject::CombinedDepthStencil);
    {
        Scene scene;
        scene.resize(width, height);
        SceneDriver driver(scene);
        // Nothing moves the yard after this, so both pictures show the same pose.
        driver.hold({Qt::Key_Q, Qt::Key_W}, 10);

        // As the fixture sets the state up, which is what the yard needs.
        gl.beginFrame();
        before.render(driver.view(), gl.target());
        const std::vector<unsigned char> expected = readTarget(gl);

        QOpenGLFunctions &f = gl.functions();
        // Back to the fixture's state, so that the branch taken is the only disturbance.
        gl.beginFrame();
        if (state == QLatin1String("depth test off")) {
            f.glDisable(GL_DEPTH_TEST);
        } else if (state == QLatin1String("depth test GL_GREATER")) {
            f.glDepthFunc(GL_GREATER);
        } else if (state == QLatin1String("depth writes off")) {
            // This mask also keeps glClear from clearing the depth.
            f.glDepthMask(GL_FALSE);
        } else if (state == QLatin1String("blending on")) {
            f.glEnable(GL_BLEND);
            f.glBlendFunc(GL_ONE, GL_ONE);
        } else if (state == QLatin1String("colour writes off")) {
            // Only green gets through, for glClear as well as for drawing.
            f.glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
        } else if (state == QLatin1String("faces culled")) {
            f.glEnable(GL_CULL_FACE);
            f.glCullFace(GL_FRONT);
        } else if (state == QLatin1String("depth offset")) {
            f.glEnable(GL_POLYGON_OFFSET_FILL);
            f.glPolygonOffset(0.0f, 100000.0f);
        } else if (state == QLatin1String("another framebuffer")) {
            other.bind();
        } else if (state == QLatin1String("another viewport")) {
            // 106 x 66 pixels, set in from the corner.
            f.glViewport(10, 10, width / 3, height / 3);
        } else {
            help.setStatus({scene.report(), true, {}});
            help.draw(QSize(width, height), 1.0, gl.screenQuad());
        }
        after.render(driver.view(), gl.target());
        const std::vector<unsigned char> first = readTarget(gl);
        // One drawing shows that this picture's map was made under the disturbed state.
        if (shadows)
            QCOMPARE(after.shadowMap()->drawCount(), 1);

        const int differing = differingBytes(first, expected);
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("after %1, %2 bytes of the first picture differ")
                                                .arg(state)
                                                .arg(differing)));
    }
    help.releaseGL();
}

QTEST_MAIN(FrameTest)
#include "FrameTest.moc"
