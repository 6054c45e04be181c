/*
 * Folds the sixteen floats of a node's world matrix, then those of its children recursively, into
 * one running 64-bit hash, and prints it on request.
 */
#include "app/FrameHashLog.h"

#include "scene/AbstractObject.h"

#include <QtGlobal>

#include <cstdio>
#include <cstring>

namespace {

void hashMatrices(const AbstractObject &node, std::uint64_t &hash)
{
    const float *data = node.worldMatrix().constData();
    for (int i = 0; i < 16; ++i) {
        std::uint32_t bits = 0;
        // The float's bits are copied, not its value converted, so 0.0 and -0.0 hash differently.
        // Taking the bytes from the lowest up keeps the result independent of the machine's byte
        // order.
        std::memcpy(&bits, data + i, sizeof bits);
        for (unsigned shift = 0; shift < 32; shift += 8) {
            hash ^= (bits >> shift) & 0xffU;
            hash *= 0x100000001b3ULL;
        }
    }
    for (const AbstractObject *child : node.children())
        hashMatrices(*child, hash);
}

} // namespace

bool FrameHashLog::isRequested()
{
    return qEnvironmentVariableIntValue("MAVLE_FRAME_HASH") == 1;
}

std::uint64_t FrameHashLog::hash(const AbstractObject &root)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    hashMatrices(root, hash);
    return hash;
}

void FrameHashLog::frameRan(const AbstractObject &root)
{
    std::fprintf(stderr, "frame hash: %016llx\n", static_cast<unsigned long long>(hash(root)));
}
