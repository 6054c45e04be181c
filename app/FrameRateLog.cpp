/*
 * Counts frames in a window that opens at its first frame and closes at the first one at least
 * windowMs later, when the line is made.
 */
#include "app/FrameRateLog.h"

#include <QTextStream>

#include <chrono>
#include <cmath>

bool FrameRateLog::isRequested()
{
    return qEnvironmentVariableIntValue("MAVLE_FRAME_RATE") == 1;
}

QString FrameRateLog::frameShown(std::int64_t nowNs, double refreshRate)
{
    QString line;
    const double elapsedMs = double(nowNs - m_startNs) / 1.0e6;
    if (m_frames > 0 && elapsedMs >= windowMs) {
        line = QStringLiteral("frame rate: %1 frames in %2 ms, refresh rate %3 Hz")
                   .arg(m_frames)
                   .arg(std::lround(elapsedMs))
                   .arg(std::lround(refreshRate));
        // The closing frame is left out of this count and opens the next window: frames at 0, 500
        // and 1003 ms give 2 frames in 1003 ms.
        m_frames = 0;
    }
    if (m_frames == 0)
        m_startNs = nowNs;
    ++m_frames;
    return line;
}

void FrameRateLog::frameShown(double refreshRate)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const QString line = frameShown(std::chrono::nanoseconds(now).count(), refreshRate);
    if (!line.isEmpty())
        QTextStream(stderr) << line << Qt::endl;
}
