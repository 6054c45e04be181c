/*
 * Hands out recorded frames against a balance of elapsed time, keeping one frame read ahead in
 * m_next so that its length is known before it is due. After open(), takeFirst() gives the opening
 * frame without touching the balance; then each frame of the loop calls loopFrameBegins() once and
 * takeDue() until it returns false. take() passes a frame on and refills m_next.
 */
#include "app/ReplayPlayer.h"

#include <QDebug>

bool ReplayPlayer::open(const QString &path, const RecordSummary &summary)
{
    m_summary = summary;
    m_file.setFileName(path);
    m_playedMs = 0;
    m_owedMs = 0;
    // Stands until the header has been read, so a failed open leaves the replay ended but still
    // active.
    m_state = ReplayEnded;
    if (!m_file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("%1: %2").arg(path, m_file.errorString());
        return false;
    }
    m_reader = std::make_unique<RecordReader>(m_file);
    if (!m_reader->readHeader()) {
        qWarning().noquote() << QStringLiteral("%1: %2").arg(path, m_reader->error());
        m_reader.reset();
        return false;
    }
    m_firstYardSize = m_reader->header().yardSize;
    m_state = Replaying;
    readNext();
    return true;
}

HelpOverlay::Replay ReplayPlayer::status() const
{
    HelpOverlay::Replay replay;
    if (m_state != NoReplay) {
        replay.state = m_state == Replaying ? HelpOverlay::Replay::Playing : HelpOverlay::Replay::Ended;
        replay.playedMs = m_playedMs;
        replay.totalMs = m_summary.totalMs;
    }
    return replay;
}

bool ReplayPlayer::takeFirst(Input &frame)
{
    if (m_state != Replaying || !m_hasNext)
        return false;
    // Not passed on: the caller builds the first yard from firstYardSize().
    int newYard = 0;
    take(frame, newYard);
    return true;
}

void ReplayPlayer::loopFrameBegins(int elapsedMs)
{
    m_playedThisLoop = 0;
    if (m_state == Replaying)
        m_owedMs += elapsedMs;
}

bool ReplayPlayer::takeDue(Input &frame, int &newYard)
{
    if (m_state != Replaying || !m_hasNext || m_next.frameMs > m_owedMs)
        return false;
    // With 200 ms owed and frames of 16 ms, eight play and use up 128; the ninth is due too, so
    // the remaining 72 are dropped instead of piling up.
    if (m_playedThisLoop == mostFramesAtOnce) {
        m_owedMs = 0;
        return false;
    }
    // Charged before take(), which overwrites m_next with the following frame.
    m_owedMs -= m_next.frameMs;
    take(frame, newYard);
    ++m_playedThisLoop;
    return true;
}

// Once the last frame has gone out, the replay has ended: the yard stands
// as the run left it.
void ReplayPlayer::take(Input &frame, int &newYard)
{
    frame = m_next;
    newYard = m_nextNewYard;
    readNext();
    m_playedMs += frame.frameMs;
    if (!m_hasNext)
        m_state = ReplayEnded;
}

void ReplayPlayer::readNext()
{
    m_hasNext = false;
    if (!m_reader)
        return;
    const RecordReader::Result result = m_reader->next(m_next);
    if (result == RecordReader::Frame) {
        m_hasNext = true;
        m_nextNewYard = m_reader->newYard();
        return;
    }
    // The file was examined whole before: it changed since.
    if (result == RecordReader::Bad)
        qWarning().noquote() << QStringLiteral("%1: %2").arg(m_file.fileName(), m_reader->error());
    // The reader refers to m_file, so it goes first.
    m_reader.reset();
    m_file.close();
}

Input ReplayPlayer::withViewerCamera(const Input &recorded, const Input &live)
{
    // The time and the commands stay the recorded ones; live commands are not carried over.
    Input input = recorded;
    for (std::size_t i = 0; i < controlCount; ++i) {
        const auto control = Control(i);
        // The range test relies on these cameras standing together in the enum.
        const bool camera = kindOf(control) == ControlKind::CameraKey
                            || (control >= Control::OverviewCamera && control <= Control::ChaseCamera);
        if (camera)
            input.controls.raise(control, live.controls.value(control));
    }
    input.camera.drag(live.camera.dragAcross(), live.camera.dragUp());
    input.camera.pan(live.camera.panAcross(), live.camera.panUp());
    input.camera.wheel(live.camera.wheelNotches());
    if (live.camera.homeAsked())
        input.camera.home();
    return input;
}
