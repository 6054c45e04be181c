/*
 * Writes each picture at once and keeps its outcome as the note, which a single-shot timer clears
 * again.
 */
#include "app/PictureSaver.h"

#include <QDateTime>
#include <QImage>
#include <QTimer>

PictureSaver::PictureSaver(QObject *parent)
    : QObject(parent)
    , m_noteTimer(new QTimer(this))
{
    m_noteTimer->setSingleShot(true);
    m_noteTimer->setInterval(noteMs);
    connect(m_noteTimer, &QTimer::timeout, this, [this] {
        m_note = PictureFile();
        emit noteChanged();
    });
}

void PictureSaver::save(const QImage &picture, const QString &folder)
{
    m_note = PictureFile::save(picture, folder, QDateTime::currentDateTime());
    // Starting a running timer begins it anew, so a newer note gets its full time.
    m_noteTimer->start();
    emit noteChanged();
}
