#pragma once

#include "app/PictureFile.h"

#include <QObject>

class QImage;
class QTimer;

// The saved pictures of a run: each is written as it is taken, and its note
// (where it went, or why it could not be saved) stands for a few seconds,
// for the status to tell.
class PictureSaver : public QObject
{
    Q_OBJECT

public:
    // How long the note stands.
    static constexpr int noteMs = 5000;

    explicit PictureSaver(QObject *parent = nullptr);

    // Writes the image into the folder, named after the moment.
    void save(const QImage &picture, const QString &folder);
    // The last picture's note, until it is forgotten.
    const PictureFile &note() const { return m_note; }

signals:
    // The note came or went.
    void noteChanged();

private:
    PictureFile m_note;
    QTimer *m_noteTimer;
};
