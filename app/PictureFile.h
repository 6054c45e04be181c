#pragma once

#include <QDateTime>
#include <QString>

class QImage;

// A picture of the view saved as a PNG file, named after the moment it was
// taken ("Mavle 2026-12-17 14.05.09.png", with " (2)" and on where that
// name is taken, so that no file is ever overwritten). The file is written
// whole or not at all: it appears under its name only once every byte of it
// is on the disk.
struct PictureFile
{
    enum Outcome {
        // No picture was taken yet.
        None,
        Saved,
        // The folder cannot be written into (no permission, a read-only
        // disk) or does not exist.
        FolderNotWritable,
        DiskFull,
        // Anything else; reason says what.
        Failed,
    };

    Outcome outcome = None;
    // The file written, or the folder it could not be written into.
    QString path;
    // The system's words for a failure of another kind.
    QString reason;

    // The user's Pictures folder, or the home folder where there is none.
    static QString folder();
    // Saves the image into the folder under the name for the moment given.
    static PictureFile save(const QImage &image, const QString &folder, const QDateTime &taken);

    bool operator==(const PictureFile &other) const
    {
        return outcome == other.outcome && path == other.path && reason == other.reason;
    }
    bool operator!=(const PictureFile &other) const { return !(*this == other); }
};
