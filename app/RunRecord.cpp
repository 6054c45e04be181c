/*
 * Names the file that keeps a yard size's best round, and tells whether two frames hold equal
 * recorded values.
 */
#include "app/RunRecord.h"

namespace runrecord {

QString bestRoundPath(const QString &folder, int cars)
{
    // Twelve cars in the folder data give data/best-12.mavlerun.
    return QStringLiteral("%1/best-%2%3").arg(folder).arg(cars).arg(QLatin1String(suffix));
}

bool sameFrame(const Input &a, const Input &b)
{
    if (a.frameMs != b.frameMs || !(a.commands == b.commands))
        return false;
    for (std::size_t i = 0; i < controlCount; ++i) {
        if (a.controls.value(Control(i)) != b.controls.value(Control(i)))
            return false;
    }
    const CameraMotion &x = a.camera;
    const CameraMotion &y = b.camera;
    // No tolerance here: the slightest difference in motion could make a replay drift from its
    // run.
    return x.dragAcross() == y.dragAcross() && x.dragUp() == y.dragUp() && x.panAcross() == y.panAcross()
           && x.panUp() == y.panUp() && x.wheelNotches() == y.wheelNotches() && x.homeAsked() == y.homeAsked();
}

} // namespace runrecord
