/*
 * Saves pictures with PictureFile::save into real temporary folders and checks the outcome, the
 * path handed back and what then lies in the folder. The pictures are squares of generated noise,
 * whose side decides how large the file gets. One fixed moment serves most tests, so the expected
 * names can be written out in full. Two tests restrict the folder with a mounted SmallDisk, once
 * read-only and once too small, and skip where it cannot be mounted.
 */
#include "app/PictureFile.h"
#include "support/Skip.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// An afternoon hour with a one-digit minute and second: the name's 14.05.09 shows both the 24-hour
// clock and the zero padding.
const QDateTime taken(QDate(2026, 12, 17), QTime(14, 5, 9));

// Noise does not compress: its PNG is about as large as its pixels.
QImage noise(int side)
{
    // RGB32 holds each pixel in 32 bits, which lets the loop write a row as quint32 values; the
    // format expects the top byte to be 0xff.
    QImage image(side, side, QImage::Format_RGB32);
    // The fixed seed gives the same picture for the same side on every run, so file sizes and
    // comparisons repeat.
    QRandomGenerator random(20);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

// Hidden and system files are listed too, so that a temporary file left under a dot name cannot go
// unnoticed. A folder that does not exist also gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// The picture file: its name, and a failure that leaves no file behind.
class PictureFileTest : public QObject
{
    Q_OBJECT

private slots:
    void namedAfterTheMoment_data();
    void namedAfterTheMoment();
    void neverOverwrites();
    void aFolderThatCannotBeWrittenLeavesNoFile_data();
    void aFolderThatCannotBeWrittenLeavesNoFile();
    void aFullDiskLeavesNoPartialFile();
};

void PictureFileTest::namedAfterTheMoment_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("name");
    QTest::newRow("every field of two digits") << taken << QStringLiteral("Mavle 2026-12-17 14.05.09.png");
    // Each field keeps its width: names sort by the moment they tell.
    QTest::newRow("fields of one digit") << QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5))
                                         << QStringLiteral("Mavle 2027-01-02 03.04.05.png");
    QTest::newRow("midnight") << QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0))
                              << QStringLiteral("Mavle 2027-01-01 00.00.00.png");
    // On a 12-hour clock this hour would read 11.
    QTest::newRow("an afternoon, by the day's 24 hours") << QDateTime(QDate(2026, 7, 9), QTime(23, 59, 59))
                                                         << QStringLiteral("Mavle 2026-07-09 23.59.59.png");
}

void PictureFileTest::namedAfterTheMoment()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, name);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const PictureFile saved = PictureFile::save(noise(20), folder.path(), moment);
    QCOMPARE(saved.outcome, PictureFile::Saved);
    QCOMPARE(saved.path, folder.filePath(name));
    // The exact list also shows that nothing else was left beside the picture.
    QCOMPARE(filesIn(folder.path()), QStringList{name});
}

void PictureFileTest::neverOverwrites()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QImage image = noise(40);
    const QString first = folder.filePath(QStringLiteral("Mavle 2026-12-17 14.05.09.png"));
    // The plain name is taken by bytes that are no PNG, so any write to it would show when it is
    // read back.
    QFile existing(first);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("the player's own file");
    existing.close();

    QStringList written;
    // Both saves use the same moment. The first finds the plain name taken and gets (2), the
    // second finds that one taken as well and gets (3).
    for (int copy = 2; copy <= 3; ++copy) {
        const PictureFile saved = PictureFile::save(image, folder.path(), taken);
        QCOMPARE(saved.outcome, PictureFile::Saved);
        QCOMPARE(saved.path, folder.filePath(QStringLiteral("Mavle 2026-12-17 14.05.09 (%1).png").arg(copy)));
        // The reader may choose another pixel format, hence the conversion before comparing. PNG
        // is lossless, so the pixels must match exactly.
        QImage back(saved.path, "PNG");
        QVERIFY2(back.convertToFormat(QImage::Format_RGB32) == image, qPrintable(saved.path));
        written << QFileInfo(saved.path).fileName();
    }
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("the player's own file"));
    written << QFileInfo(first).fileName();
    // Sorted to match the order of filesIn: "(2)" and "(3)" come before the plain name, because a
    // space sorts before a dot.
    written.sort();
    QCOMPARE(filesIn(folder.path()), written);
}

void PictureFileTest::aFolderThatCannotBeWrittenLeavesNoFile_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("no such folder") << false;
}

void PictureFileTest::aFolderThatCannotBeWrittenLeavesNoFile()
{
    QFETCH(bool, exists);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QString folder = scratch.filePath(QStringLiteral("pictures"));
    // Declared outside the if so that the mount lasts through the save, and after scratch so that
    // it is destroyed before the temporary folder is removed.
    std::unique_ptr<SmallDisk> readOnly;
    if (exists) {
        QVERIFY(QDir().mkpath(folder));
        readOnly = std::make_unique<SmallDisk>(folder, 64, SmallDisk::ReadOnly);
        if (!readOnly->isMounted())
            MAVLE_SKIP(QStringLiteral("cannot mount a read-only folder: %1").arg(readOnly->error()));
    }
    const PictureFile saved = PictureFile::save(noise(40), folder, taken);
    QCOMPARE(saved.outcome, PictureFile::FolderNotWritable);
    // On failure the path names the folder rather than a file, in the platform's own separators.
    QCOMPARE(saved.path, QDir::toNativeSeparators(folder));
    if (exists)
        QCOMPARE(filesIn(folder), QStringList());
    else
        QVERIFY(!QFileInfo::exists(folder));
}

// A picture larger than the room on the disk: the writing fails, says the
// disk is full, and neither the picture nor its temporary file is left.
void PictureFileTest::aFullDiskLeavesNoPartialFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const SmallDisk disk(folder.path(), 64, SmallDisk::Writable);
    if (!disk.isMounted())
        MAVLE_SKIP(QStringLiteral("cannot mount a small filesystem: %1").arg(disk.error()));
    // 300 x 300 pixels of three bytes make about 270,000 bytes of noise; the disk must be smaller
    // than that for the test to mean anything.
    const PictureFile saved = PictureFile::save(noise(300), folder.path(), taken);
    QCOMPARE(saved.outcome, PictureFile::DiskFull);
    QCOMPARE(saved.path, QDir::toNativeSeparators(folder.path()));
    QCOMPARE(filesIn(folder.path()), QStringList());

    // A picture that fits is saved on the same disk.
    const PictureFile small = PictureFile::save(noise(20), folder.path(), taken);
    QCOMPARE(small.outcome, PictureFile::Saved);
    // The plain name, without a (2), shows that the failed attempt did not keep it occupied.
    QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("Mavle 2026-12-17 14.05.09.png")});
}

QTEST_GUILESS_MAIN(PictureFileTest)
#include "PictureFileTest.moc"
