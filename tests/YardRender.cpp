// Draws the yard offscreen with the program's own scene, frame and shading
// program, and writes the picture: what the program's view must show for the
// same camera, size and stage of the car's way. The program tests compare
// screenshots of the running program with it.
//
//   YardRender WIDTH HEIGHT CAMERA STAGE SHADER OUT.png
//
// CAMERA is the key that picks it (1, 2 or 3). STAGE is "fresh" (the yard
// as it starts) or "crushed" (the car carried along the route into the
// compactor, the stroke over and the boom raised clear). SHADER is "program"
// (the program's shader), "shadows" (the same with the shadows, as the
// program draws by default) or "reference" (the straightforward shader that
// loops over the lights, independent of the program's).
//
// It also prints where the parked car and the compactor appear in the
// picture of the fresh yard, one line each: "car X Y WIDTH HEIGHT" and
// "compactor X Y WIDTH HEIGHT", in pixels from the top-left corner; and
// "car-now X Y WIDTH HEIGHT" for where the car is at the stage drawn.
//
// With RECORD.mavlerun after OUT.png it also writes every frame it ran as a
// run record, which the program replays frame for frame (--replay): the
// program's yard then stands exactly where the picture shows it.
#include "app/RecordWriter.h"
#include "render/Renderer.h"
#include "scene/KeyboardControls.h"
#include "support/GLFixture.h"
#include "support/YardDriver.h"
#include "world/Scene.h"

#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QTextStream>

#include <algorithm>
#include <cmath>

#include <vector>

namespace {

// The rectangle of the picture that the boxes cover, seen by the camera.
QRect screenRect(const Camera &camera, std::initializer_list<const AbstractObject *> boxes, const QSize &size)
{
    const QMatrix4x4 viewProjection = camera.projectionMatrix() * camera.worldMatrix().inverted();
    float left = size.width(), right = 0, top = size.height(), bottom = 0;
    for (const AbstractObject *box : boxes) {
        for (int corner = 0; corner < 8; ++corner) {
            const QVector3D local(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
            const QVector3D ndc = viewProjection.map(box->worldMatrix().map(local));
            const float x = (ndc.x() + 1) / 2 * size.width();
            const float y = (1 - ndc.y()) / 2 * size.height();
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // A corner in the camera's plane maps to infinity, which no int holds: the
    // edges are kept within a pixel of the picture, so that a box beside it
    // still covers none of it.
    const auto near = [](float edge, int length) { return std::clamp(edge, -1.0f, float(length + 1)); };
    const QRect covered(QPoint(int(std::floor(near(left, size.width()))), int(std::floor(near(top, size.height())))),
                        QPoint(int(std::ceil(near(right, size.width()))), int(std::ceil(near(bottom, size.height())))));
    return covered.intersected(QRect(QPoint(0, 0), size));
}

void printRect(const char *name, const QRect &rect)
{
    QTextStream(stdout) << name << ' ' << rect.x() << ' ' << rect.y() << ' ' << rect.width() << ' '
                        << rect.height() << '\n';
}

// The scene driver that also records each frame's value as it runs it.
class RecordingDriver : public SceneDriver
{
public:
    explicit RecordingDriver(Scene &scene)
        : SceneDriver(scene)
    {
    }

    bool record(const QString &path)
    {
        runrecord::Header header;
        header.programVersion = QStringLiteral("YardRender");
        return m_writer.open(path, header);
    }
    bool finish()
    {
        m_writer.finish();
        return !m_writer.failed();
    }

    void frame(int milliseconds) override
    {
        if (m_writer.isOpen()) {
            Input input;
            input.frameMs = milliseconds;
            input.controls = controls();
            KeyboardControls::fillHeldKeys(keyboard(), input.controls);
            input.camera = camera();
            m_writer.write(input, m_writer.framesWritten() == 0 ? 1 : 0);
        }
        SceneDriver::frame(milliseconds);
    }

private:
    RecordWriter m_writer;
};

int usage(const QString &message)
{
    QTextStream(stderr) << "YardRender: " << message << "\n"
                        << "usage: YardRender WIDTH HEIGHT 1|2|3 fresh|crushed program|shadows|reference OUT.png "
                           "[RECORD.mavlerun]\n";
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7 && args.size() != 8)
        return usage(QStringLiteral("expected six or seven arguments"));
    const QSize size(args[1].toInt(), args[2].toInt());
    const int camera = args[3].toInt();
    const QString &stage = args[4];
    const QString &shaderName = args[5];
    if (size.isEmpty())
        return usage(QStringLiteral("bad size %1x%2").arg(args[1], args[2]));
    if (camera < 1 || camera > 3)
        return usage(QStringLiteral("bad camera %1").arg(args[3]));
    if (stage != QLatin1String("fresh") && stage != QLatin1String("crushed"))
        return usage(QStringLiteral("bad stage %1").arg(stage));
    if (shaderName != QLatin1String("program") && shaderName != QLatin1String("shadows")
        && shaderName != QLatin1String("reference"))
        return usage(QStringLiteral("bad shader %1").arg(shaderName));

    GLFixture gl(size);
    if (!gl.isValid()) {
        QTextStream(stderr) << "YardRender: no OpenGL context: " << gl.error() << "\n";
        return 1;
    }
    gl.makeCurrent();
    const bool withShadows = shaderName == QLatin1String("shadows");
    Renderer renderer;
    renderer.setQuality({withShadows, false});
    if (shaderName == QLatin1String("reference"))
        renderer.load(QStringLiteral(":/Reference/ReferenceDiffuse.fs"));
    else
        renderer.load();
    {
        Scene scene;
        scene.resize(size.width(), size.height());
        RecordingDriver driver(scene);
        if (args.size() == 8 && !driver.record(args[7])) {
            QTextStream(stderr) << "YardRender: cannot write " << args[7] << "\n";
            return 1;
        }
        driver.hold({Qt::Key_1 + camera - 1}, 1);
        const Camera &view = *scene.activeCamera();
        Car &car = scene.car();
        Compactor &compactor = scene.compactor();
        printRect("car", screenRect(view, {&car.bodyBox(), &car.cabinBox()}, size));
        printRect("compactor",
                  screenRect(view,
                             {&compactor.ram1().housingBox, &compactor.ram2().housingBox,
                              &compactor.ram1().plate, &compactor.ram2().plate},
                             size));
        if (stage == QLatin1String("crushed")) {
            driver.driveToTheCar();
            driver.carryToTheCompactor();
            if (scene.transferState() != Scene::InCompactor) {
                QTextStream(stderr) << "YardRender: the route did not bring the car into the compactor\n";
                return 1;
            }
            // The stroke takes 2 s each way at 0.75 a second; the boom is
            // raised by 40 degrees to take the hook out of the compactor.
            for (int frame = 0; frame < 400; ++frame)
                driver.frame(YardDriver::routeFrameMs);
            driver.hold({Qt::Key_R}, 40);
        }
        driver.hold({Qt::Key_1 + camera - 1}, 1);
        printRect("car-now", screenRect(view, {&car.bodyBox(), &car.cabinBox()}, size));
        if (!driver.finish()) {
            QTextStream(stderr) << "YardRender: the record could not be written whole\n";
            return 1;
        }

        gl.beginFrame();
        if (withShadows && !renderer.drawsShadows()) {
            QTextStream(stderr) << "YardRender: no shadow map on this OpenGL\n";
            return 1;
        }
        renderer.render(driver.view(), gl.target());
        std::vector<unsigned char> pixels(std::size_t(size.width()) * size.height() * 4);
        QOpenGLFunctions &f = gl.functions();
        f.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        f.glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // A window shows no alpha: the fourth byte is ignored, as on screen.
        const QImage picture = QImage(pixels.data(), size.width(), size.height(), QImage::Format_RGBX8888)
                                   .mirrored()
                                   .convertToFormat(QImage::Format_RGB888);
        if (!picture.save(args[6], "PNG")) {
            QTextStream(stderr) << "YardRender: cannot write " << args[6] << "\n";
            return 1;
        }
    }
    return 0;
}
