#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records the warnings Qt and the program raise while it lives, and passes
// every message on as before. Messages of Qt's platform plugin (the
// "qt.qpa." categories) and its note on the runtime folder describe the test
// machine, not the program, and are left out. One at a time.
class WarningRecorder
{
public:
    WarningRecorder()
        : m_previous(qInstallMessageHandler(record))
    {
        s_recorded = &m_warnings;
        s_previous = m_previous;
    }
    ~WarningRecorder()
    {
        qInstallMessageHandler(m_previous);
        s_recorded = nullptr;
        s_previous = nullptr;
    }

    WarningRecorder(const WarningRecorder &) = delete;
    WarningRecorder &operator=(const WarningRecorder &) = delete;

    // "[category] message", one a warning, oldest first.
    const QStringList &warnings() const { return m_warnings; }
    QString text() const { return m_warnings.join(QLatin1Char('\n')); }
    void clear() { m_warnings.clear(); }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_recorded && type != QtDebugMsg && type != QtInfoMsg) {
            const QString category = QString::fromLatin1(context.category ? context.category : "");
            const bool aboutTheMachine = category.startsWith(QLatin1String("qt.qpa."))
                                         || message.contains(QLatin1String("XDG_RUNTIME_DIR"));
            if (!aboutTheMachine)
                s_recorded->append(QStringLiteral("[%1] %2").arg(category, message));
        }
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QStringList *s_recorded = nullptr;
    static inline QtMessageHandler s_previous = nullptr;

    QStringList m_warnings;
    QtMessageHandler m_previous;
};
