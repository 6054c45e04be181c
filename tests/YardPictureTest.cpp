/*
 * Renders the yard offscreen through Renderer and judges the result by the bytes read back from
 * the framebuffer. One test draws a single scene state with two shaders and compares the pictures
 * channel by channel; the other puts the camera under the ground and counts the pixels left in the
 * background colour. Every data row builds its own GL fixture, renderers, scene and driver, so no
 * state passes between rows. Within a row the driver must run at least one frame before its view
 * is drawn, and each picture is read back before the next one is begun.
 */
#include "render/Renderer.h"
#include "support/GLFixture.h"
#include "support/YardDriver.h"
#include "world/Scene.h"

#include <QtTest>
#include <vector>

namespace {

constexpr int width = 640;
constexpr int height = 390;
// Only the ground test steps by this; the shader comparison uses its own step of 40 ms.
constexpr int routeFrameMs = YardDriver::routeFrameMs;

// The raw bytes of the framebuffer, four per pixel.
std::vector<unsigned char> readFramebuffer(GLFixture &gl)
{
    // The cast comes first so that the whole product is computed in std::size_t: 640 * 390 * 4 =
    // 998400 bytes. Four-byte pixels also meet GL's default row alignment of 4, so the rows come
    // without padding.
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    // GL returns the bottom row first, so row 0 of the result is the lowest line of the picture.
    gl.functions().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace

// The program's shader is built from one term per light for the lights at
// hand; the straightforward shader loops over the lights and branches on
// their kinds. The two draw the same yard, to 1/255 in every channel.
class YardPictureTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its rows by the _data suffix; the two names must change together.
    void programShaderDrawsWhatTheStraightforwardShaderDraws_data();
    void programShaderDrawsWhatTheStraightforwardShaderDraws();
    void groundSeenFromBelowIsDrawn_data();
    void groundSeenFromBelowIsDrawn();
};

void YardPictureTest::programShaderDrawsWhatTheStraightforwardShaderDraws_data()
{
    // QFETCH looks the columns up by these names and types, so both must match the test body.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("extraLights");

    // With no key pressed the scene keeps its overview camera, which is what this row draws.
    QTest::newRow("overview") << QList<int>{} << 1 << 0;
    QTest::newRow("front camera") << QList<int>{Qt::Key_2} << 1 << 0;
    QTest::newRow("chase camera") << QList<int>{Qt::Key_3} << 1 << 0;
    QTest::newRow("crane steered, driven, arm worked")
        << QList<int>{Qt::Key_A, Qt::Key_W, Qt::Key_Q, Qt::Key_F, Qt::Key_G} << 40 << 0;
    QTest::newRow("headlight on the car, chase camera")
        << QList<int>{Qt::Key_3, Qt::Key_E, Qt::Key_W, Qt::Key_A} << 60 << 0;
    QTest::newRow("twelve lights") << QList<int>{} << 1 << 8;
    QTest::newRow("five lights of every kind") << QList<int>{Qt::Key_Q} << 20 << 1;
}

void YardPictureTest::programShaderDrawsWhatTheStraightforwardShaderDraws()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, frames);
    QFETCH(int, extraLights);

    // Declared before the renderers and the scene, the fixture is destroyed after them.
    GLFixture gl(QSize(width, height));
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    // The plain picture, without shadows or smoothing.
    const RenderQuality plain{false, false};
    Renderer program;
    program.setQuality(plain);
    program.load();
    Renderer straightforward;
    straightforward.setQuality(plain);
    straightforward.load(QStringLiteral(":/Reference/ReferenceDiffuse.fs"));

    Scene scene;
    scene.resize(width, height);
    // More lights of the three kinds, low and close so that they show.
    std::vector<std::unique_ptr<Light>> lights;
    // The vector owns the lights and is declared after the scene, so they go before the scene they
    // point to.
    for (int i = 0; i < extraLights; ++i) {
        // The channels stay within 0 to 255 for i up to 8; at i = 7 the colour is (180, 60, 215).
        // At i = 9 blue would be 265.
        const QColor colour(60 * (i % 4), 200 - 20 * i, 40 + 25 * i, 255);
        // The number of arguments after the colour picks the kind. Eight extra lights give three,
        // three and two of the kinds.
        switch (i % 3) {
        case 0:
            lights.push_back(std::make_unique<Light>(&scene, colour, 40.0f + 10 * i, 50.0f + 5 * i));
            break;
        case 1:
            lights.push_back(std::make_unique<Light>(&scene, colour, 30.0f));
            break;
        default:
            lights.push_back(std::make_unique<Light>(&scene, colour));
        }
        lights.back()->localMatrix().translate(-6.0f + 2 * i, 3.0f, 2.0f - i);
        // Rotating after the translation turns the light about its own position instead of
        // swinging it round the origin.
        lights.back()->localMatrix().rotate(60.0f + 10 * i, 1, 0.2f * i, 0);
    }

    SceneDriver driver(scene);
    for (int key : keys)
        driver.press(key);
    for (int frame = 0; frame < frames; ++frame)
        driver.frame(40);
    const QVector<Light *> &collected = driver.framePasses().lights();
    // The scene brings four lights of its own, so the twelve-light row adds eight. A light missing
    // from the collected list stops the test before anything is drawn.
    QCOMPARE(collected.size(), 4 + extraLights);

    std::vector<unsigned char> pictures[2];
    Renderer *renderers[2] = {&program, &straightforward};
    // No frame runs between the two draws, so both renderers get the same view and differ only in
    // the shader loaded.
    for (int i = 0; i < 2; ++i) {
        gl.beginFrame();
        renderers[i]->render(driver.view(), gl.target());
        pictures[i] = readFramebuffer(gl);
    }

    int worst = 0;
    int worstPixel = -1;
    int lit = 0;
    for (std::size_t i = 0; i < pictures[0].size(); ++i) {
        const int difference = std::abs(int(pictures[0][i]) - int(pictures[1][i]));
        // The strict comparison keeps the first pixel that shows the largest difference. Byte 5201
        // belongs to pixel 1300, reported as (20, 2), with y counted from the bottom row.
        if (difference > worst) {
            worst = difference;
            worstPixel = int(i / 4);
        }
        lit += pictures[1][i] > 8 ? 1 : 0;
    }
    QVERIFY2(lit > width * height / 4, qPrintable(QStringLiteral("only %1 channels lit").arg(lit)));
    QVERIFY2(worst <= 1, qPrintable(QStringLiteral("channels differ by up to %1/255, first at pixel (%2, %3)")
                                        .arg(worst)
                                        .arg(worstPixel % width)
                                        .arg(worstPixel / width)));
}

// No face is culled: the shapes are seen from either side (the ground is a
// single square, and a camera can go below it), so a face turned away from
// the camera is drawn like any other. Seen from below, the ground hides the
// background, here cleared to red, from edge to edge.
void YardPictureTest::groundSeenFromBelowIsDrawn_data()
{
    QTest::addColumn<QVector3D>("eye");
    QTest::addColumn<QVector3D>("centre");
    QTest::addColumn<QVector3D>("up");

    // The view runs along the y axis here, so the up vector has to be another axis; lookAt cannot
    // build a frame from parallel directions.
    QTest::newRow("straight up, away from the machines")
        << QVector3D(-20, -1, 20) << QVector3D(-20, 0, 20) << QVector3D(0, 0, -1);
    QTest::newRow("slanting up, under the crane") << QVector3D(0, -3, 8) << QVector3D(0, 0, 3)
                                                  << QVector3D(0, 1, 0);
    QTest::newRow("from above, for comparison")
        << QVector3D(-20, 1, 20) << QVector3D(-20, 0, 20) << QVector3D(0, 0, -1);
}

void YardPictureTest::groundSeenFromBelowIsDrawn()
{
    QFETCH(QVector3D, eye);
    QFETCH(QVector3D, centre);
    QFETCH(QVector3D, up);

    GLFixture gl(QSize(width, height));
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    Renderer renderer;
    renderer.setQuality({false, false});
    renderer.load();
    Scene scene;
    scene.resize(width, height);
    SceneDriver driver(scene);
    driver.frame(routeFrameMs);
    // The pose set next belongs to the overview camera and shows in the picture only while that
    // camera is the active one.
    QVERIFY(scene.activeCamera() == &scene.overviewCamera());
    scene.overviewCamera().lookAt(eye, centre, up);
    // No further frame runs after the camera is moved, so the world matrices are brought up to
    // date here before the draw.
    scene.updateWorldMatrix();

    gl.beginFrame();
    // The background is changed in a local copy of the target.
    RenderTarget target = gl.target();
    target.background = Qt::red;
    renderer.render(driver.view(), target);
    const std::vector<unsigned char> picture = readFramebuffer(gl);

    int background = 0;
    int firstX = -1;
    int firstY = -1;
    for (std::size_t pixel = 0; pixel < picture.size() / 4; ++pixel) {
        const unsigned char *rgba = &picture[pixel * 4];
        // Only exact red counts, and alpha is ignored.
        if (rgba[0] == 255 && rgba[1] == 0 && rgba[2] == 0) {
            // The count is tested before it is raised, so the position is stored for the first
            // background pixel alone.
            if (background++ == 0) {
                firstX = int(pixel % width);
                firstY = int(pixel / width);
            }
        }
    }
    QVERIFY2(background == 0,
             qPrintable(QStringLiteral("%1 of %2 pixels show the background, the first at (%3, %4)")
                            .arg(background)
                            .arg(width * height)
                            .arg(firstX)
                            .arg(firstY)));
}

// The class is declared in a .cpp file, so its moc output has to be included below for the
// Q_OBJECT members to be defined.
QTEST_MAIN(YardPictureTest)
#include "YardPictureTest.moc"
