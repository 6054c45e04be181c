#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

// A small filesystem of its own on a folder, for as long as it lives: a
// tmpfs of the given size, read-only if asked. Permissions alone cannot
// make a read-only folder for root, and nothing else gives a disk that is
// full at a known size. Mounting needs root, or the test run in a user and
// mount namespace of its own (unshare --map-root-user --mount), as CMake
// runs it.
class SmallDisk
{
public:
    enum Access {
        Writable,
        ReadOnly
    };

    SmallDisk(const QString &folder, int kilobytes, Access access)
        : m_folder(folder.toLocal8Bit())
    {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        const unsigned long flags = access == ReadOnly ? MS_RDONLY : 0;
        if (::mount("tmpfs", m_folder.constData(), "tmpfs", flags, options.constData()) == 0)
            m_mounted = true;
        else
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }

    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    // Why it could not be mounted.
    QString error() const { return m_error; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_error;
};
