/*
 * Passes the driver's OpenGL debug messages on to standard error through Qt's debug logger. The
 * calls follow the life of the context: request() has to change the format before the context is
 * made, and start() needs the finished context to be current. start() gives up with a line of its
 * own when the context or the driver cannot log. Otherwise it prints the messages already waiting,
 * and later ones reach the same print() through the logger's signal.
 */
#include "app/GLDebugLog.h"

#include <QOpenGLContext>
#include <QOpenGLDebugLogger>
#include <QSurfaceFormat>
#include <QTextStream>

#include <cstdio>

namespace {

QString severityName(QOpenGLDebugMessage::Severity severity)
{
    switch (severity) {
    case QOpenGLDebugMessage::HighSeverity: return QStringLiteral("high");
    case QOpenGLDebugMessage::MediumSeverity: return QStringLiteral("medium");
    case QOpenGLDebugMessage::LowSeverity: return QStringLiteral("low");
    case QOpenGLDebugMessage::NotificationSeverity: return QStringLiteral("notification");
    // Takes the enum's other values, such as InvalidSeverity.
    default: return QStringLiteral("unknown");
    }
}

QString typeName(QOpenGLDebugMessage::Type type)
{
    switch (type) {
    case QOpenGLDebugMessage::ErrorType: return QStringLiteral("error");
    case QOpenGLDebugMessage::DeprecatedBehaviorType: return QStringLiteral("deprecated behaviour");
    case QOpenGLDebugMessage::UndefinedBehaviorType: return QStringLiteral("undefined behaviour");
    case QOpenGLDebugMessage::PortabilityType: return QStringLiteral("portability");
    case QOpenGLDebugMessage::PerformanceType: return QStringLiteral("performance");
    case QOpenGLDebugMessage::MarkerType: return QStringLiteral("marker");
    case QOpenGLDebugMessage::GroupPushType: return QStringLiteral("group push");
    case QOpenGLDebugMessage::GroupPopType: return QStringLiteral("group pop");
    case QOpenGLDebugMessage::OtherType: return QStringLiteral("other");
    default: return QStringLiteral("unknown");
    }
}

QString sourceName(QOpenGLDebugMessage::Source source)
{
    switch (source) {
    case QOpenGLDebugMessage::APISource: return QStringLiteral("API");
    case QOpenGLDebugMessage::WindowSystemSource: return QStringLiteral("window system");
    case QOpenGLDebugMessage::ShaderCompilerSource: return QStringLiteral("shader compiler");
    case QOpenGLDebugMessage::ThirdPartySource: return QStringLiteral("third party");
    case QOpenGLDebugMessage::ApplicationSource: return QStringLiteral("application");
    case QOpenGLDebugMessage::OtherSource: return QStringLiteral("other");
    default: return QStringLiteral("unknown");
    }
}

void printLine(const QString &line)
{
    // Written out at the end of the statement, so the line is not lost if the next GL call ends
    // the program.
    QTextStream(stderr) << line << '\n';
}

} // namespace

bool GLDebugLog::isRequested()
{
    // Unset, or a word such as "true", reads as 0 and leaves the log off.
    return qEnvironmentVariableIntValue("MAVLE_GL_DEBUG") == 1;
}

void GLDebugLog::request(QSurfaceFormat &format)
{
    format.setOption(QSurfaceFormat::DebugContext);
}

GLDebugLog::GLDebugLog(QObject *parent)
    : QObject(parent)
    , m_logger(new QOpenGLDebugLogger(this))
{
    // Nothing arrives before start() turns the logging on. The logger is a child of this object
    // and is deleted with it.
    connect(m_logger, &QOpenGLDebugLogger::messageLogged, this, &GLDebugLog::print);
}

GLDebugLog::~GLDebugLog() = default;

void GLDebugLog::start()
{
    // Asks the context itself, because a driver may grant less than request() put into the format.
    // Without a current context, currentContext() is null.
    if (!QOpenGLContext::currentContext()->format().testOption(QSurfaceFormat::DebugContext)) {
        printLine(QStringLiteral("GL debug log: off, the context is not a debug context"));
        return;
    }
    // Fails where the context lacks the GL_KHR_debug extension.
    if (!m_logger->initialize()) {
        printLine(QStringLiteral("GL debug log: off, the context offers no debug output"));
        return;
    }
    // Every source, type and severity; a driver leaves some off by default.
    m_logger->enableMessages();
    // What the driver said while the context was made.
    for (const QOpenGLDebugMessage &message : m_logger->loggedMessages())
        print(message);
    // Each message arrives within the call that caused it.
    m_logger->startLogging(QOpenGLDebugLogger::SynchronousLogging);
    printLine(QStringLiteral("GL debug log: on"));
}

void GLDebugLog::print(const QOpenGLDebugMessage &message)
{
    // The message goes in last, so that a "%1" inside it is not taken for a place to fill;
    // simplified() turns its line breaks into spaces to keep one line each.
    printLine(QStringLiteral("GL debug message: severity %1, type %2, source %3, id %4: %5")
                  .arg(severityName(message.severity()), typeName(message.type()), sourceName(message.source()))
                  .arg(message.id())
                  .arg(message.message().simplified()));
}
