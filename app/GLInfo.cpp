/*
 * Gathers name and value pairs about the OpenGL context that the view's format yields on an
 * offscreen surface, then prints them as aligned lines. printGLInfo makes the context current
 * first, because currentGLFacts reads from whichever context is current. Nothing goes to standard
 * output until the whole list is gathered, and a missing display or context ends the run before
 * that.
 */
#include "app/GLInfo.h"

#include "app/DisplayCheck.h"
#include "app/GLSurface.h"
#include "app/Settings.h"
#include "render/PictureTarget.h"
#include "render/Renderer.h"
#include "render/StillPicture.h"
#include "render/ShadowMap.h"

#include "app/Translations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int noGLExitCode = 1;

QString glString(QOpenGLFunctions &gl, GLenum name)
{
    // glGetString returns null when the query fails, and the fact then reads "none".
    const GLubyte *value = gl.glGetString(name);
    return value ? QString::fromLatin1(reinterpret_cast<const char *>(value))
                 : QCoreApplication::translate("GLInfo", "none");
}

} // namespace

QVector<QPair<QString, QString>> currentGLFacts()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    QOpenGLFunctions &gl = *context->functions();
    // Once created, a context reports the format it got, which may differ from the one asked for,
    // so the version test below is on the real one.
    const QSurfaceFormat format = context->format();
    // Before OpenGL 2.0 there is no shading language to ask about.
    const bool hasGLSL = format.majorVersion() >= 2;
    // The lambda hands translate a variable, from which lupdate cannot extract a text, so each
    // literal is marked with QT_TRANSLATE_NOOP.
    const auto text = [](const char *source) { return QCoreApplication::translate("GLInfo", source); };
    return {
        {text(QT_TRANSLATE_NOOP("GLInfo", "OpenGL version")), glString(gl, GL_VERSION)},
        {text(QT_TRANSLATE_NOOP("GLInfo", "OpenGL renderer")), glString(gl, GL_RENDERER)},
        {text(QT_TRANSLATE_NOOP("GLInfo", "OpenGL vendor")), glString(gl, GL_VENDOR)},
        {text(QT_TRANSLATE_NOOP("GLInfo", "GLSL version")),
         hasGLSL ? glString(gl, GL_SHADING_LANGUAGE_VERSION) : text(QT_TRANSLATE_NOOP("GLInfo", "none"))},
        {text(QT_TRANSLATE_NOOP("GLInfo", "Platform")), QGuiApplication::platformName()},
    };
}

int printGLInfo(int &argc, char **argv, const StartRequest &request)
{
    if (const std::optional<int> exitCode = requireDisplay(argc, argv))
        return *exitCode;
    QGuiApplication application(argc, argv);
    installTranslations();

    const QSurfaceFormat format = GLSurface::viewFormat();
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&surface)) {
        QTextStream(stderr) << QCoreApplication::translate("GLInfo", "OpenGL: no context could be made on %1")
                                   .arg(QGuiApplication::platformName())
                            << '\n';
        return noGLExitCode;
    }

    QVector<QPair<QString, QString>> facts = currentGLFacts();
    // As the run would choose: the command line over the saved choices.
    QCoreApplication::setOrganizationName(QStringLiteral("Mavle"));
    QCoreApplication::setApplicationName(QStringLiteral("Mavle"));
    // When a reset is requested, default options take the place of the saved ones, which are then
    // not read.
    const Options saved = request.resetSettings ? Options() : Settings().saved();
    const Options run = request.over(saved);
    facts.append({QCoreApplication::translate("GLInfo", "Antialiasing"),
                  Antialiasing::forCurrentContext(run.antialiasing).describe()});
    facts.append({QCoreApplication::translate("GLInfo", "Moving picture"),
                  Renderer::describeMoving(Antialiasing::forCurrentContext(run.antialiasing))});
    // With antialiasing off, or below OpenGL 2.0, the condition is false before StillPicture is
    // asked.
    facts.append({QCoreApplication::translate("GLInfo", "Still picture"),
                  Renderer::describeStill(run.antialiasing && context.format().majorVersion() >= 2
                                          && StillPicture::suitsCurrentContext())});
    QString shadows = QCoreApplication::translate("GLInfo", "off");
    // The trial map lives only inside this block, so it is destroyed while the context is still
    // current.
    if (run.shadows) {
        // Before OpenGL 2.0 there are no shaders to try, only Qt's warnings.
        ShadowMap map;
        const bool drawn = context.format().majorVersion() >= 2 && map.load();
        shadows = drawn ? QCoreApplication::translate("GLInfo", "on, %1 cascades of %2 x %2")
                              .arg(ShadowMap::cascadeCount)
                              .arg(map.size())
                        : QCoreApplication::translate("GLInfo", "unavailable on this OpenGL");
    }
    facts.append({QCoreApplication::translate("GLInfo", "Shadows"), shadows});
    int width = 0;
    // One more than the longest name leaves room for the colon: untranslated, "OpenGL renderer"
    // has 15 characters, so names are padded to 16 and the values start in one column.
    for (const auto &fact : facts)
        width = std::max(width, int(fact.first.size()) + 1);
    QTextStream out(stdout);
    for (const auto &fact : facts)
        out << (fact.first + QLatin1Char(':')).leftJustified(width) << ' ' << fact.second << '\n';
    context.doneCurrent();
    return 0;
}
