#pragma once

#include "app/HelpOverlay.h"
#include "app/RecordReader.h"
#include "scene/Input.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

// A record that plays instead of the player's crane keys, read a frame
// ahead in constant memory. The recorded frames come due as the loop's
// clock passes their times, so that the record keeps its own pace whatever
// the screen's rate: it says which frames a frame of the loop plays, and
// the caller runs the yard with each.
class ReplayPlayer
{
public:
    // The most frames of a record that one frame of the loop plays: a
    // machine too slow for the record's pace plays it slower rather than in
    // leaps.
    static constexpr int mostFramesAtOnce = 8;

    enum State {
        NoReplay,
        Replaying,
        ReplayEnded
    };

    // Opens the record, already examined whole, and reads its first frame;
    // false, with one warning, if it cannot be read, and the replay has
    // ended before it began.
    bool open(const QString &path, const RecordSummary &summary);
    // The size of the record's first yard, once open.
    int firstYardSize() const { return m_firstYardSize; }

    State state() const { return m_state; }
    bool isActive() const { return m_state != NoReplay; }
    // The recorded play so far and in all, in milliseconds.
    std::int64_t playedMs() const { return m_playedMs; }
    std::int64_t totalMs() const { return m_summary.totalMs; }
    // What the help's status tells of the replay.
    HelpOverlay::Replay status() const;

    // The record's first frame, which is the first yard's; false when none
    // plays.
    bool takeFirst(Input &frame);
    // A frame of the loop of so many milliseconds begins.
    void loopFrameBegins(int elapsedMs);
    // The next recorded frame whose time has come in this frame of the
    // loop, and the number of cars of the yard it begins (0 for none);
    // false once none is due, or a stall's worth has played.
    bool takeDue(Input &frame, int &newYard);

    // The recorded frame with the viewer's camera over it: a camera key
    // held asks for the stronger of the two, the mouse's motion adds to the
    // recorded one. The crane's keys of the live value are not read.
    static Input withViewerCamera(const Input &recorded, const Input &live);

private:
    // The frame read ahead goes out, and the next one is read.
    void take(Input &frame, int &newYard);
    // The record's next frame into m_next, or the record's end.
    void readNext();

    State m_state = NoReplay;
    QFile m_file;
    std::unique_ptr<RecordReader> m_reader;
    RecordSummary m_summary;
    int m_firstYardSize = 1;
    Input m_next;
    int m_nextNewYard = 0;
    bool m_hasNext = false;
    std::int64_t m_playedMs = 0;
    int m_owedMs = 0;
    int m_playedThisLoop = 0;
};
