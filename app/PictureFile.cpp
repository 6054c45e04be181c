#include "app/PictureFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

// The first name for the moment that no file has: "Mavle DATE TIME.png",
// then "Mavle DATE TIME (2).png" and on.
QString freeName(const QDir &folder, const QDateTime &taken)
{
    const QString stem = QStringLiteral("Mavle ") + taken.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    QString name = stem + QStringLiteral(".png");
    for (int copy = 2; folder.exists(name); ++copy)
        name = stem + QStringLiteral(" (%1).png").arg(copy);
    return folder.filePath(name);
}

} // namespace

QString PictureFile::folder()
{
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

PictureFile PictureFile::save(const QImage &image, const QString &folder, const QDateTime &taken)
{
    PictureFile result;
    const QDir dir(folder);
    result.path = freeName(dir, taken);
    // The picture goes to a temporary file in the same folder and takes its
    // name only once it is whole; a failure leaves nothing behind.
    QSaveFile file(result.path);
    if (!dir.exists() || !file.open(QIODevice::WriteOnly)) {
        result.outcome = FolderNotWritable;
        result.path = QDir::toNativeSeparators(dir.absolutePath());
        return result;
    }
    // Made in memory first, so that a failure is the disk's and the room
    // it needed is known.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        result.outcome = Failed;
        result.reason = QCoreApplication::translate("PictureFile", "the picture cannot be made into a PNG");
        return result;
    }
    if (file.write(png) == png.size() && file.commit()) {
        result.outcome = Saved;
        return result;
    }
    result.reason = file.errorString();
    file.cancelWriting();
    const QStorageInfo disk(dir);
    if (disk.isValid() && disk.bytesAvailable() < png.size()) {
        result.outcome = DiskFull;
        result.path = QDir::toNativeSeparators(dir.absolutePath());
    } else {
        result.outcome = Failed;
    }
    return result;
}
