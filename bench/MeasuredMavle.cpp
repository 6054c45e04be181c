// The shipped program with a frame log for the baseline's measure.sh.
//
// This executable is app/main.cpp, compiled unchanged, with the real
// MainWindow and view from mavle_core; this file adds only an observer that
// Qt starts while it constructs the application (Q_COREAPP_STARTUP_FUNCTION).
// It watches events and the view's frameSwapped() signal, never calls into the
// view, and prints on stderr, as the baseline programs do:
//
//   perf: first_paint_epoch=S.N first_paint_monotonic=S.N size=WxH   (first paint)
//   perf: resized_paint_epoch=S.N size=WxH                           (paint at a new size)
//   perf: first_swap_epoch=S.N                                       (first frame swapped)
//   perf: resized_swap_epoch=S.N size=WxH                            (first swap at a new size)
//   perf: frames=N swaps=N fps=F paint_ms_mean=NA paint_cpu_ms_mean=NA first_paint_dur_ms=NA finish=0 size=WxH
//   perf: intervals=N interval_ms_p50=F interval_ms_p95=F interval_ms_p99=F   (at exit)
//   perf: help_shown_frames=N help_shown_cpu_ms=F help_hidden_frames=N
//         help_hidden_cpu_ms=F help_more_pct=F                       (at exit, when toggling the help)
//
// Epochs are CLOCK_REALTIME, comparable with `date +%s.%N`. Sizes are in
// device pixels. The view paints inside its own handlers, so the observer
// cannot time a paint: the paint means are NA, frames counts the swaps (one
// per frame), and fps is swaps per second between the first and the last
// swap. A paint starts when the view gets a paint event (a widget that Qt
// composes) or when its embedded OpenGL window is exposed or resized (a
// window that draws straight away); those are the events that make the view
// draw a frame at a new size.
//
// The intervals are the times between consecutive swaps, from one second
// after the first swap on (start-up and the window manager's resize left
// out), with their percentiles by the nearest rank.
//
// The program draws only when its picture changes, so a still yard gives no
// frames at all. To measure drawn frames, the observer can hold a key for the
// whole run, as a person holding it would: it hands the view a key press
// (the event the window system delivers) when the view first shows and again
// whenever the view gets the keyboard back, since losing it releases every
// key.
//
// The run's data folder (XDG_DATA_HOME), where the best rounds are kept, is
// a temporary one of its own.
//
// Environment:
//   BASELINE_SECONDS (default 10): the program quits that long after its
//     event loop starts, by a precise timer.
//   MAVLE_MEASURED_HOLD_KEY: a key to hold, by its name (Q slews the crane's
//     arm, for example); none by default.
//   MAVLE_MEASURED_HIDE_HELP=1: hides the key help, shown at start, with one
//     press of F1 as the view first shows, to measure frames without it.
//   MAVLE_MEASURED_TOGGLE_HELP=N: from one second after the first swap on,
//     presses F1 every N frames, so that the help is shown and hidden in
//     turns, and counts the process's CPU between swaps (all its threads, the
//     software renderer's included) apart for the frames with the help shown
//     and hidden: whatever slows the machine in the run weighs on both alike.
//     The frame right after each press is left out; help_shown_cpu_ms and
//     help_hidden_cpu_ms are per frame.

#include "app/GLWidget.h"
#include "app/MainWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double clockSeconds(clockid_t id)
{
    timespec ts;
    clock_gettime(id, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

class FrameLog : public QObject
{
public:
    explicit FrameLog(QObject *parent)
        : QObject(parent)
    {
        const QString held = qEnvironmentVariable("MAVLE_MEASURED_HOLD_KEY");
        if (!held.isEmpty()) {
            const QKeySequence sequence(held);
            if (sequence.count() == 1)
                m_heldKey = sequence[0].key();
            else
                std::fprintf(stderr, "perf: cannot hold the key '%s'\n", qPrintable(held));
        }
        m_hideHelp = qEnvironmentVariableIntValue("MAVLE_MEASURED_HIDE_HELP") == 1;
        m_toggleEvery = std::max(0, qEnvironmentVariableIntValue("MAVLE_MEASURED_TOGGLE_HELP"));
        m_helpShown = !m_hideHelp;
        // A minute at 62.5 frames a second without allocating while measuring.
        m_intervals.reserve(4096);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_view) {
            // The window is watched from the first event that it gets once its
            // view exists, which is still inside its constructor, before it is
            // shown.
            if (auto *window = qobject_cast<MainWindow *>(watched); window && window->view())
                attach(window->view());
            return false;
        }
        switch (event->type()) {
        case QEvent::FocusIn:
            if (watched == m_view)
                holdKey();
            break;
        case QEvent::Paint:
            if (watched == m_view)
                paintStarts(m_view->size() * m_view->devicePixelRatioF());
            break;
        case QEvent::Expose:
        case QEvent::Resize:
            if (auto *window = qobject_cast<QWindow *>(watched); window && isViewWindow(window)) {
                // Qt has updated the window's state before it delivers the event.
                m_glWindow = window;
                if (window->isExposed())
                    paintStarts(window->size() * window->devicePixelRatio());
            }
            break;
        default:
            break;
        }
        return false;
    }

    void startClock()
    {
        bool ok = false;
        int seconds = qEnvironmentVariableIntValue("BASELINE_SECONDS", &ok);
        if (!ok || seconds <= 0)
            seconds = 10;
        QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, QCoreApplication::instance(),
                           &QCoreApplication::quit);
    }

    void report() const
    {
        const double span = m_lastSwap - m_firstSwap;
        const double fps = m_swaps > 1 && span > 0 ? double(m_swaps - 1) / span : 0.0;
        const QSize size = surfaceSize();
        std::fprintf(stderr,
                     "perf: frames=%ld swaps=%ld fps=%.2f paint_ms_mean=NA paint_cpu_ms_mean=NA "
                     "first_paint_dur_ms=NA finish=0 size=%dx%d\n",
                     m_swaps, m_swaps, fps, size.width(), size.height());
        std::vector<double> intervals = m_intervals;
        std::sort(intervals.begin(), intervals.end());
        std::fprintf(stderr, "perf: intervals=%zu interval_ms_p50=%s interval_ms_p95=%s interval_ms_p99=%s\n",
                     intervals.size(), percentile(intervals, 50).constData(), percentile(intervals, 95).constData(),
                     percentile(intervals, 99).constData());
        if (m_toggleEvery > 0) {
            const Spent &shown = m_help[1];
            const Spent &hidden = m_help[0];
            const double shownMs = shown.frames > 0 ? shown.cpu * 1000.0 / double(shown.frames) : 0.0;
            const double hiddenMs = hidden.frames > 0 ? hidden.cpu * 1000.0 / double(hidden.frames) : 0.0;
            std::fprintf(stderr,
                         "perf: help_shown_frames=%ld help_shown_cpu_ms=%.3f help_hidden_frames=%ld "
                         "help_hidden_cpu_ms=%.3f help_more_pct=%s\n",
                         shown.frames, shownMs, hidden.frames, hiddenMs,
                         hiddenMs > 0.0 && shownMs > 0.0
                             ? QByteArray::number((shownMs / hiddenMs - 1.0) * 100.0, 'f', 2).constData()
                             : "NA");
        }
    }

private:
    // The nearest-rank percentile of sorted intervals, in milliseconds.
    static QByteArray percentile(const std::vector<double> &sorted, int percent)
    {
        if (sorted.empty())
            return "NA";
        const auto rank = std::size_t(std::ceil(double(percent) / 100.0 * double(sorted.size())));
        return QByteArray::number(sorted[std::max<std::size_t>(rank, 1) - 1] * 1000.0, 'f', 2);
    }

    void holdKey()
    {
        if (m_heldKey != Qt::Key_unknown && m_view)
            QCoreApplication::postEvent(m_view, new QKeyEvent(QEvent::KeyPress, m_heldKey, Qt::NoModifier));
    }

    // An OpenGL window inside the main window: the view's own surface, if it
    // presents through one.
    static bool isViewWindow(const QWindow *window)
    {
        return window->parent() != nullptr && window->surfaceType() == QSurface::OpenGLSurface;
    }

    void attach(GLWidget *view)
    {
        m_view = view;
        connect(view, &GLWidget::frameSwapped, this, [this] { swapped(); });
        if (m_hideHelp) {
            QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
            QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier));
        }
        holdKey();
    }

    QSize surfaceSize() const
    {
        if (m_glWindow)
            return m_glWindow->size() * m_glWindow->devicePixelRatio();
        if (m_view)
            return m_view->size() * m_view->devicePixelRatioF();
        return {};
    }

    void paintStarts(const QSize &size)
    {
        if (!m_painted) {
            m_painted = true;
            std::fprintf(stderr, "perf: first_paint_epoch=%.6f first_paint_monotonic=%.6f size=%dx%d\n",
                         clockSeconds(CLOCK_REALTIME), clockSeconds(CLOCK_MONOTONIC), size.width(),
                         size.height());
        } else if (size != m_paintedSize) {
            std::fprintf(stderr, "perf: resized_paint_epoch=%.6f size=%dx%d\n", clockSeconds(CLOCK_REALTIME),
                         size.width(), size.height());
        }
        m_paintedSize = size;
    }

    // With the help toggled: the process's CPU since the last swap goes to
    // the help's state in that frame, and every N frames F1 is pressed.
    void countHelpFrame(double now)
    {
        const double cpu = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        if (m_swaps > 0 && now - m_firstSwap >= 1.0 && m_view) {
            if (m_framesSinceToggle > 0) {
                Spent &spent = m_help[m_helpShown ? 1 : 0];
                spent.cpu += cpu - m_lastSwapCpu;
                ++spent.frames;
            }
            if (++m_framesSinceToggle > m_toggleEvery) {
                QCoreApplication::postEvent(m_view, new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
                QCoreApplication::postEvent(m_view,
                                            new QKeyEvent(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier));
                m_helpShown = !m_helpShown;
                m_framesSinceToggle = 0;
            }
        }
        m_lastSwapCpu = cpu;
    }

    void swapped()
    {
        const double now = clockSeconds(CLOCK_MONOTONIC);
        if (m_toggleEvery > 0)
            countHelpFrame(now);
        const QSize size = surfaceSize();
        if (m_swaps > 0 && now - m_firstSwap >= 1.0)
            m_intervals.push_back(now - m_lastSwap);
        if (m_swaps++ == 0) {
            m_firstSwap = now;
            std::fprintf(stderr, "perf: first_swap_epoch=%.6f\n", clockSeconds(CLOCK_REALTIME));
        } else if (size != m_swappedSize) {
            std::fprintf(stderr, "perf: resized_swap_epoch=%.6f size=%dx%d\n", clockSeconds(CLOCK_REALTIME),
                         size.width(), size.height());
        }
        m_swappedSize = size;
        m_lastSwap = now;
    }

    QPointer<GLWidget> m_view;
    QPointer<QWindow> m_glWindow;
    bool m_painted = false;
    QSize m_paintedSize;
    QSize m_swappedSize;
    long m_swaps = 0;
    double m_firstSwap = 0.0;
    double m_lastSwap = 0.0;
    std::vector<double> m_intervals;
    Qt::Key m_heldKey = Qt::Key_unknown;
    bool m_hideHelp = false;

    struct Spent
    {
        double cpu = 0.0;
        long frames = 0;
    };
    int m_toggleEvery = 0;
    bool m_helpShown = true;
    int m_framesSinceToggle = 1;
    double m_lastSwapCpu = 0.0;
    // Hidden [0] and shown [1].
    Spent m_help[2];
};

// Runs inside the application's constructor, before main() builds the window.
// The run keeps its round records in a data folder of its own, removed when
// the program ends, rather than in the user's: a measured run is no round of
// the player's.
void startFrameLog()
{
    static QTemporaryDir data;
    if (data.isValid())
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCoreApplication *application = QCoreApplication::instance();
    auto *log = new FrameLog(application);
    application->installEventFilter(log);
    // A queued call runs once the event loop has started.
    QTimer::singleShot(0, log, [log] { log->startClock(); });
    QObject::connect(application, &QCoreApplication::aboutToQuit, log, [log] { log->report(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startFrameLog)
