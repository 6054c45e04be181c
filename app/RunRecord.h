#pragma once

#include "scene/Input.h"

#include <QString>

#include <cstdint>

// A run kept as data: the yard it starts from, then every frame's input
// value (Input) as the yard read it. The yard is deterministic for a given
// list of values, so that a record plays the run again to the bit. The
// format is little-endian binary, read and written a frame at a time
// (RecordReader, RecordWriter); docs/RECORD.md tells every field.
namespace runrecord {

// The first bytes of every record.
inline constexpr char magic[8] = {'M', 'A', 'V', 'L', 'E', 'R', 'U', 'N'};
// This program's format. A reader refuses any newer one by its number.
inline constexpr std::uint16_t formatVersion = 1;
// What a frame's first byte says.
enum class Tag : std::uint8_t {
    // The record ended cleanly here; nothing follows.
    End = 0,
    Frame = 1,
};
// What a frame holds besides its time and its controls.
enum FrameFlag : std::uint8_t {
    HasCamera = 1,
    CameraHome = 2,
    HasCommands = 4,
    // The frame is a new yard's first; its number of cars follows.
    NewYard = 8,
};
inline constexpr std::uint8_t knownFlags = HasCamera | CameraHome | HasCommands | NewYard;
// The longest frame a record may hold: a frame of the loop lasts what it
// lasted, however long the machine stalled, but never an hour.
inline constexpr std::uint32_t longestFrameMs = 3600 * 1000;
// The largest mouse motion a frame may hold, in view heights or notches.
inline constexpr float mostCameraMotion = 1.0e6f;
// The longest program version the header holds, in bytes.
inline constexpr std::uint16_t longestVersion = 64;
// The most cars a yard has (CarLayout::maxCars, which the run checks
// against this): the reader knows nothing of the yard's layout.
inline constexpr int mostCars = 100;
// The file name's usual ending.
inline constexpr const char *suffix = ".mavlerun";

// What a record's header says.
struct Header
{
    std::uint16_t format = formatVersion;
    // The program that wrote it.
    QString programVersion;
    // The cars of the yard it starts from.
    int yardSize = 1;
    // How many controls each frame's values hold: this program's.
    int controls = int(controlCount);
};

// Where the best round of a yard of so many cars is kept in the folder.
QString bestRoundPath(const QString &folder, int cars);

// The bits of the values that the file holds for one frame: exactly what
// is written and read back.
bool sameFrame(const Input &a, const Input &b);

} // namespace runrecord
