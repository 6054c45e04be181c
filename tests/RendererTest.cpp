/*
 * Checks which passes a renderer runs, what the overlay finds in the target, and how drawing goes
 * on when a sample buffer or a shader variant cannot be had. The tests that draw a yard share one
 * course: make the fixture's context current, set the quality, load, render a Scene advanced by a
 * SceneDriver, then release the GL objects. Their evidence comes from the renderer's account of
 * its last run, from pixels read back, from buffer set counts and from recorded warnings. The test
 * of the pass order alone works without a GL context.
 */
#include "render/Overlay.h"
#include "render/Renderer.h"
#include "scene/DrawList.h"
#include "support/GLFixture.h"
#include "support/MovingLevel.h"
#include "support/WarningRecorder.h"
#include "support/YardDriver.h"
#include "world/FramePasses.h"
#include "world/Scene.h"

#include <QFile>
#include <QOpenGLExtraFunctions>
#include <QTemporaryDir>
#include <QtTest>

#include <array>

namespace {

// The fixtures take this size, and both pixel readers take the point at half of it, (160, 100), so
// that their results can be compared.
constexpr int width = 320;
constexpr int height = 200;

// Stands for the key help: remembers what it found when it was drawn, and
// draws nothing itself.
class ProbeOverlay final : public Overlay
{
public:
    void drawOverlay(const QSize &viewport, ScreenQuad &) override
    {
        QOpenGLFunctions &f = *QOpenGLContext::currentContext()->functions();
        ++draws;
        size = viewport;
        // The binding is asked for, never set: this query names the framebuffer drawn into, while
        // glReadPixels takes the one bound for reading. Binding one here would hide what the
        // renderer had left bound.
        f.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        f.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        f.glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre.data());
    }

    int draws = 0;
    QSize size;
    // GL never gives -1 as a binding, so a probe that was not drawn cannot be taken for one that
    // found framebuffer 0.
    GLint framebuffer = -1;
    std::array<unsigned char, 4> centre{};
};

// Binds the fixture's framebuffer before reading, so the result does not depend on what a render
// left bound; it stays bound afterwards.
std::array<unsigned char, 4> centreOf(GLFixture &gl)
{
    std::array<unsigned char, 4> rgba{};
    gl.framebuffer().bind();
    gl.functions().glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.functions().glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Joins the names in pass order, as lastRun() and passes() share their index: flags set for colour
// and overlay alone give "colour overlay", and no flags give an empty string.
QString passesThatRan(const Renderer &renderer)
{
    QStringList ran;
    for (std::size_t i = 0; i < Renderer::passCount; ++i) {
        if (renderer.lastRun()[i])
            ran << QString::fromLatin1(renderer.passes()[i]->name());
    }
    return ran.join(QLatin1Char(' '));
}

} // namespace

// The renderer's passes: their order, which of them have work as the quality,
// the GL and the picture ask, and the overlay over the finished picture.
class RendererTest : public QObject
{
    Q_OBJECT

private slots:
    void passesRunShadowColourResolveAccumulateOverlay();
    void passesWorkAsTheQualityAndThePictureAsk_data();
    void passesWorkAsTheQualityAndThePictureAsk();
    void overlayGoesOverTheFinishedPictureInTheTarget_data();
    void overlayGoesOverTheFinishedPictureInTheTarget();
    void incompleteSampleBufferFallsBackToDrawingStraight();
    void shadowedVariantThatDoesNotBuildGivesWayToThePlainOne();
    void theYardDrawsFromOneBufferSetPerShape_data();
    void theYardDrawsFromOneBufferSetPerShape();
};

void RendererTest::passesRunShadowColourResolveAccumulateOverlay()
{
    // Built with no GL context and never loaded: the list of passes has to be there from
    // construction.
    const Renderer renderer;
    QStringList names;
    for (const auto &pass : renderer.passes())
        names << QString::fromLatin1(pass->name());
    QCOMPARE(names.join(QLatin1Char(' ')), QStringLiteral("shadow colour resolve accumulate overlay"));
}

void RendererTest::passesWorkAsTheQualityAndThePictureAsk_data()
{
    QTest::addColumn<bool>("shadows");
    QTest::addColumn<bool>("antialiasing");
    QTest::addColumn<bool>("overlay");
    QTest::addColumn<bool>("saved");
    // Both columns are compared whole with what passesThatRan() returns, so an extra pass fails a
    // row as surely as a missing one. No row names accumulate, which must therefore stay idle in
    // both pictures.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("still");

    // A still yard draws its shadow map once.
    QTest::newRow("plain") << false << false << false << false << "colour"
                           << "colour";
    QTest::newRow("plain, overlay") << false << false << true << false << "colour overlay"
                                    << "colour overlay";
    QTest::newRow("shadows") << true << false << true << false << "shadow colour overlay"
                             << "colour overlay";
    QTest::newRow("smoothed") << false << true << true << false << "colour resolve overlay"
                              << "colour resolve overlay";
    QTest::newRow("both") << true << true << true << false << "shadow colour resolve overlay"
                          << "colour resolve overlay";
    // An overlay is set here too, but the YardOnly layers must keep it out.
    QTest::newRow("both, saved picture") << true << true << true << true << "shadow colour resolve"
                                         << "colour resolve";
}

void RendererTest::passesWorkAsTheQualityAndThePictureAsk()
{
    QFETCH(bool, shadows);
    QFETCH(bool, antialiasing);
    QFETCH(bool, overlay);
    QFETCH(bool, saved);
    QFETCH(QString, first);
    QFETCH(QString, still);

    GLFixture gl(QSize(width, height));
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    Renderer renderer;
    renderer.setQuality({shadows, antialiasing});
    QVERIFY(renderer.load());
    // Can only be asked after load(): the quality is a wish, and a GL that cannot grant it makes
    // the row skipped, not failed.
    if (antialiasing && !renderer.antialiasing().isOn())
        MAVLE_SKIP(QStringLiteral("this GL has no antialiasing"));
    raiseMovingLevel(renderer);
    QCOMPARE(renderer.drawsShadows(), shadows);
    ProbeOverlay probe;
    // The renderer gets the address of a local, so the probe has to outlive the renders below.
    if (overlay)
        renderer.setOverlay(&probe);
    const Renderer::Layers layers = saved ? Renderer::Layers::YardOnly : Renderer::Layers::WithOverlay;
    {
        Scene scene;
        scene.resize(width, height);
        SceneDriver driver(scene);
        driver.frame(YardDriver::routeFrameMs);
        renderer.render(driver.view(), gl.target(), layers);
        QCOMPARE(passesThatRan(renderer), first);
        // No driver.frame() comes between the two renders, so the yard has not moved and the
        // shadow pass has nothing new to draw.
        renderer.render(driver.view(), gl.target(), layers);
        QCOMPARE(passesThatRan(renderer), still);
    }
    // Reads as (overlay && !saved) ? 2 : 0, one draw for each render. With an overlay set but a
    // saved picture, the count stays 0.
    QCOMPARE(probe.draws, overlay && !saved ? 2 : 0);
    renderer.releaseGL();
}

void RendererTest::overlayGoesOverTheFinishedPictureInTheTarget_data()
{
    QTest::addColumn<bool>("antialiasing");
    QTest::newRow("drawn straight") << false;
    QTest::newRow("smoothed") << true;
}

// Whatever the colour pass drew into, the overlay finds the target bound,
// its whole viewport, and the yard already in it.
void RendererTest::overlayGoesOverTheFinishedPictureInTheTarget()
{
    QFETCH(bool, antialiasing);

    GLFixture gl(QSize(width, height));
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    Renderer renderer;
    renderer.setQuality({true, antialiasing});
    QVERIFY(renderer.load());
    if (antialiasing && !renderer.antialiasing().isOn())
        MAVLE_SKIP(QStringLiteral("this GL has no antialiasing"));
    raiseMovingLevel(renderer);
    ProbeOverlay probe;
    renderer.setOverlay(&probe);
    {
        Scene scene;
        scene.resize(width, height);
        SceneDriver driver(scene);
        // The crane's cab fills the middle of the chase camera's picture.
        driver.hold({Qt::Key_3}, 1);
        gl.beginFrame();
        renderer.render(driver.view(), gl.target());
    }
    renderer.releaseGL();

    QCOMPARE(probe.draws, 1);
    QCOMPARE(probe.size, QSize(width, height));
    // The query fills a signed GLint while the handle is unsigned, hence the cast; an untouched -1
    // would become 4294967295 and fail.
    QCOMPARE(GLuint(probe.framebuffer), gl.framebuffer().handle());
    const std::array<unsigned char, 4> finished = centreOf(gl);
    // Guards the comparison below, which two black pixels would also pass. Alpha is left out of
    // the sum because opaque black has a full alpha.
    QVERIFY2(finished[0] + finished[1] + finished[2] > 0, "the middle of the picture is black");
    // The probe draws nothing, so the pixel it saw must be the final one; a difference means the
    // target was still written to after the overlay's turn.
    QVERIFY2(probe.centre == finished,
             qPrintable(QStringLiteral("the overlay found (%1, %2, %3) in the middle, the picture ends as (%4, %5, %6)")
                            .arg(probe.centre[0])
                            .arg(probe.centre[1])
                            .arg(probe.centre[2])
                            .arg(finished[0])
                            .arg(finished[1])
                            .arg(finished[2])));
}

// A sample count that this GL cannot give leaves the multisampled
// framebuffer incomplete: the picture is then drawn straight, once warned,
// rather than into a framebuffer that keeps nothing.
void RendererTest::incompleteSampleBufferFallsBackToDrawingStraight()
{
    GLFixture gl(QSize(width, height));
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    Renderer renderer;
    renderer.setQuality({false, false});
    QVERIFY(renderer.load());
    GLint maxSamples = 0;
    gl.functions().glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);

    PictureTarget target;
    // Above the maximum whatever that is: 8 gives 36, and even 0 gives 4.
    target.setAntialiasing({maxSamples * 4 + 4});
    WarningRecorder warnings;
    gl.beginFrame();
    // begin() returns the framebuffer to draw into; getting the fixture's own handle back is what
    // shows the fallback.
    QCOMPARE(target.begin(gl.target()), gl.framebuffer().handle());
    QVERIFY2(warnings.text().contains(QLatin1String("not smoothed")), qPrintable(warnings.text()));
    QVERIFY(!target.antialiasing().isOn());
    // Cleared so that only the second begin() is judged: it must fall back again without repeating
    // the warning.
    warnings.clear();
    QCOMPARE(target.begin(gl.target()), gl.framebuffer().handle());
    QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.text()));
    target.releaseGL();
    renderer.releaseGL();
}

// The plain program builds, the shadowed variant does not: the yard is drawn
// without the shadow, and the variant is warned of once. What it is drawn
// against is the same program whose shadow lookup finds the light through
// everywhere, under the same quality, so that the two pictures differ in
// nothing else.
void RendererTest::shadowedVariantThatDoesNotBuildGivesWayToThePlainOne()
{
    QFile plain(QStringLiteral(":/Shaders/Diffuse.fs"));
    QVERIFY(plain.open(QIODevice::ReadOnly));
    const QByteArray source = plain.readAll();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Writes a changed copy of the shader and returns its path, or an empty string if the file
    // could not be opened or fully written. The extra text goes in after the first newline, since
    // GLSL wants #version ahead of other code.
    const auto writeWith = [&dir, &source](const char *name, const char *afterVersion, const char *lookup) {
        QByteArray changed = source;
        changed.insert(changed.indexOf('\n') + 1, afterVersion);
        changed.replace("shadow2D(shadowMap, at).r", lookup);
        QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(changed) != changed.size())
            return QString();
        return path;
    };
    // The bad line sits under SHADOW, so only the variant that defines it fails. The lookup is
    // replaced by itself and so stays as it was.
    const QString path
        = writeWith("Broken.fs", "#ifdef SHADOW\nthis does not compile;\n#endif\n", "shadow2D(shadowMap, at).r");
    // Every lookup finds the light through.
    const QString withoutLookup = writeWith("WithoutLookup.fs", "", "1.0");
    // replace() changes nothing when the text is not found, and the reference would then keep its
    // shadows; so the source must really contain the lookup.
    QVERIFY(!path.isEmpty() && !withoutLookup.isEmpty() && source.contains("shadow2D(shadowMap, at).r"));

    GLFixture gl(QSize(width, height));
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    Renderer renderer;
    renderer.setQuality({true, false});
    // Loading has to succeed and drawsShadows() to stay true despite the broken variant. The
    // recorder starts only after this, so the one warning expected must come while drawing.
    QVERIFY(renderer.load(path));
    QVERIFY(renderer.drawsShadows());
    Renderer unshadowed;
    unshadowed.setQuality({true, false});
    QVERIFY(unshadowed.load(withoutLookup));
    WarningRecorder warnings;
    {
        Scene scene;
        scene.resize(width, height);
        SceneDriver driver(scene);
        driver.hold({Qt::Key_3}, 1);
        gl.beginFrame();
        unshadowed.render(driver.view(), gl.target());
        const QImage expected = gl.grab();
        // The view is the same in all three pictures, so they can be compared exactly with the
        // grabbed one. The later rounds show that the fallback lasts and that the warning is not
        // repeated.
        for (int picture = 0; picture < 3; ++picture) {
            gl.beginFrame();
            renderer.render(driver.view(), gl.target());
            QVERIFY2(gl.grab() == expected,
                     qPrintable(QStringLiteral("picture %1 is not the yard without shadows").arg(picture)));
        }
    }
    const int told = int(warnings.warnings().filter(QStringLiteral("does not build")).size());
    QVERIFY2(told == 1, qPrintable(QStringLiteral("warned %1 times: %2").arg(told).arg(warnings.text())));
    unshadowed.releaseGL();
    renderer.releaseGL();
}

// The yard's 29 boxes, rods, wheels and guide are three shapes: the GPU
// holds one buffer set of each, made on the first picture and kept for the
// next yard; a yard of a hundred cars, some out of view, no more.
void RendererTest::theYardDrawsFromOneBufferSetPerShape_data()
{
    QTest::addColumn<int>("cars");
    QTest::addColumn<int>("leastMeshes");
    // The bound is exclusive: one car needs at least 21 meshes, a hundred at least 601.
    QTest::newRow("one car") << 1 << 20;
    QTest::newRow("100 cars") << 100 << 600;
}

void RendererTest::theYardDrawsFromOneBufferSetPerShape()
{
    QFETCH(int, cars);
    QFETCH(int, leastMeshes);
    GLFixture gl(QSize(width, height));
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    Renderer renderer;
    renderer.setQuality({true, false});
    QVERIFY(renderer.load());
    // Refers into the renderer, so it still shows the count after releaseGL() below.
    MeshBuffers &buffers = renderer.meshDrawer().buffers();
    QCOMPARE(buffers.setCount(), 0);
    // The second yard is a new Scene with the same renderer; sets made per scene would bring the
    // count to 6.
    for (int yard = 0; yard < 2; ++yard) {
        Scene scene(cars);
        scene.setGuideShown(true);
        SceneDriver driver(scene);
        driver.frame(16);
        gl.beginFrame();
        renderer.render(driver.view(), gl.target());
        // Asks the scene itself for its meshes, to prove that the few buffer sets really served
        // many of them.
        DrawList meshes;
        scene.draw(meshes);
        QVERIFY2(meshes.size() > std::size_t(leastMeshes), qPrintable(QStringLiteral("only %1 meshes").arg(meshes.size())));
        QCOMPARE(buffers.setCount(), 3);
    }
    renderer.releaseGL();
    QCOMPARE(buffers.setCount(), 0);
}

// QTEST_MAIN supplies the GUI application object that an OpenGL context needs. The moc output is
// included because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(RendererTest)
#include "RendererTest.moc"
