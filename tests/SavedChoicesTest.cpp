#include "app/Choices.h"
#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/RunController.h"
#include "app/Settings.h"
#include "app/StartRequest.h"
#include "devices/AudioOutput.h"
#include "support/SoundMeasure.h"
#include "support/WarningRecorder.h"
#include "world/Scene.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// SDL's disk driver writes what the program plays into a file, 48000 stereo
// frames of 16 bits a second, as a sound card would play them.
class DiskSound
{
public:
    explicit DiskSound(const QString &file)
        : m_file(file)
    {
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(file));
    }
    ~DiskSound()
    {
        qunsetenv("SDL_AUDIODRIVER");
        qunsetenv("SDL_DISKAUDIOFILE");
    }

    DiskSound(const DiskSound &) = delete;
    DiskSound &operator=(const DiskSound &) = delete;

    // The frames from first to last as the driver wrote them; fewer where
    // it has not written them yet.
    soundmeasure::Stereo frames(qint64 first, qint64 last) const
    {
        QFile file(m_file);
        soundmeasure::Stereo samples;
        if (!file.open(QIODevice::ReadOnly) || !file.seek(first * frameBytes))
            return samples;
        const QByteArray bytes = file.read((last - first) * frameBytes);
        samples.resize(std::size_t(bytes.size()) / sizeof(std::int16_t));
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(std::int16_t));
        return samples;
    }

    static constexpr qint64 frameBytes = 4;

private:
    QString m_file;
};

// How loud the output plays over half a second of the yard from now: the root
// mean square of both channels, full scale 1, and whether every sample was
// silent. The frames mixed before now, and two buffers after, may still hold
// what was posted before.
struct Heard
{
    double rms = 0.0;
    bool silent = true;
};

std::optional<Heard> listen(const AudioOutput &audio, const DiskSound &disk)
{
    constexpr qint64 settle = 2 * AudioOutput::bufferFrames;
    constexpr qint64 second = AudioOutput::sampleRate / 2;
    const qint64 first = qint64(audio.framesMixed()) + settle;
    const qint64 last = first + second;
    // Mixed one buffer ahead of the file: the buffer after the last is
    // mixed once the last one is written.
    if (!QTest::qWaitFor([&] { return qint64(audio.framesMixed()) >= last + AudioOutput::bufferFrames; }, 30000))
        return std::nullopt;
    const soundmeasure::Stereo samples = disk.frames(first, last);
    if (qint64(samples.size()) != 2 * (last - first))
        return std::nullopt;
    Heard heard;
    heard.silent = std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; });
    heard.rms = soundmeasure::rms(soundmeasure::mono(samples));
    return heard;
}

} // namespace

// The player's choices from a settings file kept by an earlier run, loaded
// as the program starts and applied to the main window and its run: what
// the player then hears from the sound card (SDL's disk driver here), and
// sees of the picture, the key help and the window. Each choice is checked
// where it ends up, not where it is passed on.
class SavedChoicesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void savedChoicesReachWhatThePlayerGets_data();
    void savedChoicesReachWhatThePlayerGets();
    void theMuteAndPauseKeysAreHeard_data();
    void theMuteAndPauseKeysAreHeard();

private:
    QString fileName() const { return QSettings().fileName(); }

    QTemporaryDir m_config;
};

void SavedChoicesTest::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Read once by QSettings, at its first use.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    QCoreApplication::setOrganizationName(QStringLiteral("Mavle"));
}

void SavedChoicesTest::init()
{
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        name += QLatin1Char('-') + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    QCoreApplication::setApplicationName(name);
    QVERIFY(fileName().startsWith(m_config.path()));
}

void SavedChoicesTest::savedChoicesReachWhatThePlayerGets_data()
{
    QTest::addColumn<QByteArray>("saved");
    // How loud the yard is heard against the same yard at the full volume,
    // unmuted; 0 for silence, every sample 0.
    QTest::addColumn<double>("loudness");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("guide");
    QTest::addColumn<bool>("shadows");
    QTest::addColumn<bool>("antialiasing");
    QTest::addColumn<bool>("fullScreen");

    QTest::newRow("nothing saved") << QByteArray() << 1.0 << true << true << true << true << false;
    QTest::newRow("muted") << QByteArray("muted=true\n") << 0.0 << true << true << true << true << false;
    QTest::newRow("muted at a quarter") << QByteArray("muted=true\nvolume=25\n") << 0.0 << true << true << true << true << false;
    QTest::newRow("at half the volume") << QByteArray("volume=50\n") << 0.5 << true << true << true << true << false;
    QTest::newRow("at a quarter") << QByteArray("muted=false\nvolume=25\n") << 0.25 << true << true << true << true << false;
    // As the README tells it: silent, and no warning.
    QTest::newRow("at no volume") << QByteArray("volume=0\n") << 0.0 << true << true << true << true << false;
    QTest::newRow("help, guide, shadows and smoothing off")
        << QByteArray("help=false\nguide=false\nshadows=false\nantialiasing=false\n") << 1.0 << false << false << false
        << false << false;
    QTest::newRow("only the shadows off") << QByteArray("shadows=false\n") << 1.0 << true << true << false << true << false;
    QTest::newRow("full screen") << QByteArray("fullScreen=true\n") << 1.0 << true << true << true << true << true;
    QTest::newRow("only the smoothing off") << QByteArray("antialiasing=false\n") << 1.0 << true << true << true << false << false;
}

// Loaded and applied as the program does at start: the settings read, the
// window made, its run given the sound, then the choices applied.
void SavedChoicesTest::savedChoicesReachWhatThePlayerGets()
{
    QFETCH(QByteArray, saved);
    QFETCH(double, loudness);
    QFETCH(bool, help);
    QFETCH(bool, guide);
    QFETCH(bool, shadows);
    QFETCH(bool, antialiasing);
    QFETCH(bool, fullScreen);

    QVERIFY(QDir().mkpath(QFileInfo(fileName()).path()));
    QFile file(fileName());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("[General]\n" + saved), saved.size() + 10);
    file.close();

    QTemporaryDir sound;
    QVERIFY(sound.isValid());
    const DiskSound disk(sound.filePath(QStringLiteral("sound.raw")));
    WarningRecorder warnings;
    const StartRequest request;
    Settings settings(request.resetSettings);
    settings.startRun(request.over(settings.saved()));
    AudioOutput audio;
    QVERIFY2(audio.isPlaying(), qPrintable(audio.error()));
    MainWindow window;
    window.run()->setAudio(&audio);
    window.apply(request.over(settings.saved()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.view()->scene());
    // As the program does once its first picture is up.
    audio.makeMixer();
    QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.text()));

    GLWidget &view = *window.view();
    QCOMPARE(view.help().isShown(), help);
    QCOMPARE(view.scene()->isGuideShown(), guide);
    QCOMPARE(view.quality(), (RenderQuality{shadows, antialiasing}));
    QCOMPARE(view.antialiasing().isOn(), antialiasing);
    QCOMPARE(view.renderer().drawsShadows(), shadows);
    QTRY_COMPARE(window.isFullScreen(), fullScreen);

    const std::optional<Heard> heard = listen(audio, disk);
    QVERIFY2(heard, "the disk driver wrote no half second of sound");
    window.choices().setMuted(false);
    window.choices().setVolume(100);
    const std::optional<Heard> full = listen(audio, disk);
    QVERIFY2(full, "the disk driver wrote no half second of sound");
    QVERIFY2(!full->silent && full->rms > 1e-4,
             qPrintable(QStringLiteral("the yard at the full volume plays at %1 of full scale").arg(full->rms)));
    if (loudness == 0.0) {
        QVERIFY2(heard->silent, qPrintable(QStringLiteral("heard at %1 of the full volume's level, expected silence")
                                               .arg(heard->rms / full->rms)));
    } else {
        // The volume scales the samples; the yard at rest sounds the same
        // from one second to the next within a few per cent.
        const double ratio = heard->rms / full->rms;
        QVERIFY2(std::abs(ratio - loudness) < 0.1 * loudness,
                 qPrintable(QStringLiteral("heard at %1 of the full volume's level, expected %2").arg(ratio).arg(loudness)));
    }
}

void SavedChoicesTest::theMuteAndPauseKeysAreHeard_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("silent");
    QTest::newRow("M mutes") << QList<int>{Qt::Key_M} << true;
    QTest::newRow("M twice sounds again") << QList<int>{Qt::Key_M, Qt::Key_M} << false;
    QTest::newRow("P pauses in silence") << QList<int>{Qt::Key_P} << true;
    QTest::newRow("P twice sounds again") << QList<int>{Qt::Key_P, Qt::Key_P} << false;
    QTest::newRow("M while paused, then P") << QList<int>{Qt::Key_P, Qt::Key_M, Qt::Key_P} << true;
}

// The commands that silence the yard, typed on the view: what the sound card
// then plays, against the yard before them.
void SavedChoicesTest::theMuteAndPauseKeysAreHeard()
{
    QFETCH(QList<int>, keys);
    QFETCH(bool, silent);
    QTemporaryDir sound;
    QVERIFY(sound.isValid());
    const DiskSound disk(sound.filePath(QStringLiteral("sound.raw")));
    AudioOutput audio;
    QVERIFY2(audio.isPlaying(), qPrintable(audio.error()));
    MainWindow window;
    window.run()->setAudio(&audio);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.view()->scene());
    audio.makeMixer();
    const std::optional<Heard> before = listen(audio, disk);
    QVERIFY2(before && !before->silent, "the yard was silent before the keys");
    for (const int key : keys)
        QTest::keyClick(window.view(), Qt::Key(key));
    const std::optional<Heard> after = listen(audio, disk);
    QVERIFY2(after, "the disk driver wrote no half second of sound");
    if (silent) {
        QVERIFY2(after->silent, qPrintable(QStringLiteral("heard at %1 of the level before").arg(after->rms / before->rms)));
    } else {
        const double ratio = after->rms / before->rms;
        QVERIFY2(std::abs(ratio - 1.0) < 0.1, qPrintable(QStringLiteral("heard at %1 of the level before").arg(ratio)));
    }
}

QTEST_MAIN(SavedChoicesTest)
#include "SavedChoicesTest.moc"
