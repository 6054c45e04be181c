#pragma once

#include <cstdint>

class AbstractObject;

// The yard's world matrices of every frame, for a test that compares a run
// with its replay: with MAVLE_FRAME_HASH=1 in the environment the program
// prints on standard error, after each frame of the yard, one line
//
//   frame hash: 0123456789abcdef
//
// the matrices of the yard's objects in pre-order, hashed bit for bit
// (FNV-1a, 64 bits).
class FrameHashLog
{
public:
    // Whether the environment asks for the log.
    static bool isRequested();

    static std::uint64_t hash(const AbstractObject &root);
    // Prints the line for the yard as it stands.
    static void frameRan(const AbstractObject &root);
};
