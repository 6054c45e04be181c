#include "app/RunRecorder.h"

#include "app/CommandLine.h"
#include "world/CarLayout.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/types.h>

static_assert(runrecord::mostCars == CarLayout::maxCars, "a record holds every yard the run builds");

namespace {

runrecord::Header recordHeader(int cars)
{
    runrecord::Header header;
    header.programVersion = programVersion();
    header.yardSize = cars;
    return header;
}

// Whether no process of that id runs any more. One that runs under another
// user (EPERM) still runs.
bool hasEnded(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// The hidden round records in the folder whose runs have ended without
// removing them: a run that crashed leaves its own. A record of a run that
// still goes on stays, whatever its age (a run paused for an hour writes
// nothing), and so does every other file.
void removeLeftRounds(const QString &folder)
{
    static const QRegularExpression roundName(QStringLiteral("^\\.round-(\\d+)%1$")
                                                  .arg(QRegularExpression::escape(QLatin1String(runrecord::suffix))));
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral(".round-*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = roundName.match(name);
        bool number = false;
        const qint64 pid = match.hasMatch() ? match.captured(1).toLongLong(&number) : 0;
        if (number && pid != QCoreApplication::applicationPid() && hasEnded(pid))
            QFile::remove(dir.filePath(name));
    }
}

} // namespace

RunRecorder::~RunRecorder()
{
    m_record.finish();
    if (m_roundRecord.isOpen()) {
        m_roundRecord.finish();
        QFile::remove(m_roundRecord.path());
    }
}

bool RunRecorder::recordTo(const QString &path, int cars, QString &error)
{
    if (!m_record.open(path, recordHeader(cars))) {
        error = m_record.error();
        return false;
    }
    return true;
}

void RunRecorder::finishRecord()
{
    m_record.finish();
}

void RunRecorder::keepBestRounds(const QString &folder)
{
    m_bestFolder = folder;
    removeLeftRounds(folder);
}

// The record of the round under way, until it is kept.
QString RunRecorder::roundRecordPath(const QString &folder)
{
    return QStringLiteral("%1/.round-%2%3")
        .arg(folder)
        .arg(QCoreApplication::applicationPid())
        .arg(QLatin1String(runrecord::suffix));
}

void RunRecorder::yardBuilt(int cars, bool replayed)
{
    m_newYardFrame = cars;
    if (!replayed)
        recordRound(cars);
}

void RunRecorder::frameRan(const Input &input)
{
    m_record.write(input, m_newYardFrame);
    m_roundRecord.write(input, m_newYardFrame);
    m_newYardFrame = 0;
}

void RunRecorder::flush()
{
    m_record.flush();
    m_roundRecord.flush();
}

// A folder that cannot be written keeps no round, with one warning.
void RunRecorder::recordRound(int cars)
{
    if (m_bestFolder.isEmpty())
        return;
    if (m_roundRecord.isOpen())
        m_roundRecord.finish();
    if (!QDir().mkpath(m_bestFolder) || !m_roundRecord.open(roundRecordPath(m_bestFolder), recordHeader(cars))) {
        qWarning().noquote() << tr("The best rounds cannot be kept in %1: %2").arg(m_bestFolder, m_roundRecord.error());
        m_bestFolder.clear();
    }
}

// The new file takes the old one's place in one step, so that a best round
// is always whole.
void RunRecorder::keepBestRound(int cars)
{
    if (!m_roundRecord.isOpen())
        return;
    m_roundRecord.finish();
    if (m_roundRecord.failed())
        return;
    const QString kept = runrecord::bestRoundPath(m_bestFolder, cars);
    if (std::rename(QFile::encodeName(m_roundRecord.path()).constData(), QFile::encodeName(kept).constData()) != 0) {
        qWarning().noquote() << tr("The best round cannot be kept in %1: %2")
                                    .arg(kept, QString::fromLocal8Bit(std::strerror(errno)));
        QFile::remove(m_roundRecord.path());
    }
}
