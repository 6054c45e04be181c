#include "app/Settings.h"
#include "support/Skip.h"
#include "support/SmallDisk.h"
#include "support/WarningRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString describe(const Options &options)
{
    return QStringLiteral("help %1, full screen %2, guide %3, shadows %4, antialiasing %5, muted %6, volume %7")
        .arg(options.help)
        .arg(options.fullScreen)
        .arg(options.guide)
        .arg(options.shadows)
        .arg(options.antialiasing)
        .arg(options.muted)
        .arg(options.volume);
}

bool operator==(const Options &a, const Options &b)
{
    return a.help == b.help && a.fullScreen == b.fullScreen && a.guide == b.guide && a.shadows == b.shadows
           && a.antialiasing == b.antialiasing && a.muted == b.muted && a.volume == b.volume;
}

// The defaults with one choice the other way round, the choice named as
// the player's Options name it.
Options otherThanTheDefault(const QString &choice)
{
    Options options;
    if (choice == QLatin1String("help"))
        options.help = !options.help;
    else if (choice == QLatin1String("full screen"))
        options.fullScreen = !options.fullScreen;
    else if (choice == QLatin1String("guide"))
        options.guide = !options.guide;
    else if (choice == QLatin1String("shadows"))
        options.shadows = !options.shadows;
    else if (choice == QLatin1String("antialiasing"))
        options.antialiasing = !options.antialiasing;
    else if (choice == QLatin1String("muted"))
        options.muted = !options.muted;
    // The volume is a number: 40 of 100.
    else if (choice == QLatin1String("volume"))
        options.volume = 40;
    else
        qFatal("no such choice: %s", qPrintable(choice));
    return options;
}

// A saved binding as the test's tables write it: the action's number, and
// each key's code, Ctrl and place.
QString bound(Control control, int key, bool ctrl = false, KeyPlace place = keyplace::none)
{
    return QStringLiteral("%1: %2 %3 %4").arg(int(control)).arg(key).arg(ctrl).arg(place);
}

QStringList boundIn(const Settings &settings)
{
    QStringList all;
    for (const auto &[control, keys] : settings.bindings()) {
        for (const ActionMap::Key &key : keys)
            all << bound(control, key.key, key.ctrl, key.place);
    }
    return all;
}

} // namespace

// The player's choices on the disk, in a configuration folder of the test's
// own. Each test keeps its settings under a name of its own, so that no
// file of another test is read.
class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void eachChoiceHasItsDocumentedKey_data();
    void eachChoiceHasItsDocumentedKey();
    void changesSurviveAndTheCommandLineIsNotSaved();
    void nothingIsWrittenWithoutAChange();
    void unusableSettingsGiveTheDefaults_data();
    void unusableSettingsGiveTheDefaults();
    void aFolderThatCannotBeWrittenGivesOneWarning();
    void resetForgetsWhatWasSaved();
    void bestTimeSurvivesARestart();
    void bestTimesOfEachYardSizeSurviveARestart();
    void unusableBestTimeIsIgnored_data();
    void unusableBestTimeIsIgnored();
    void reboundKeysSurviveByActionAndPlace();
    void brokenBindingsAreIgnoredOneWarningEach_data();
    void brokenBindingsAreIgnoredOneWarningEach();

private:
    QString fileName() const { return QSettings().fileName(); }
    void writeFile(const QByteArray &contents);

    QTemporaryDir m_config;
};

void SettingsTest::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Read once by QSettings, at its first use.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    QCoreApplication::setOrganizationName(QStringLiteral("Mavle"));
}

void SettingsTest::init()
{
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        name += QLatin1Char('-') + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    QCoreApplication::setApplicationName(name);
    QVERIFY(fileName().startsWith(m_config.path()));
}

void SettingsTest::writeFile(const QByteArray &contents)
{
    QVERIFY(QDir().mkpath(QFileInfo(fileName()).path()));
    QFile file(fileName());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

void SettingsTest::eachChoiceHasItsDocumentedKey_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QByteArray>("line");
    // As the README and the manual tell people to write them, each the
    // other way round from its default.
    QTest::newRow("key help") << QStringLiteral("help") << QByteArray("help=false");
    QTest::newRow("full screen") << QStringLiteral("full screen") << QByteArray("fullScreen=true");
    QTest::newRow("hook guide") << QStringLiteral("guide") << QByteArray("guide=false");
    QTest::newRow("shadows") << QStringLiteral("shadows") << QByteArray("shadows=false");
    QTest::newRow("antialiasing") << QStringLiteral("antialiasing") << QByteArray("antialiasing=false");
    QTest::newRow("muted") << QStringLiteral("muted") << QByteArray("muted=true");
    QTest::newRow("volume") << QStringLiteral("volume") << QByteArray("volume=40");
}

// A line written by hand is read as that choice and no other, and a change
// of the choice is written as that very line: the file's words are the
// ones people are told, not merely whatever the program reads back.
void SettingsTest::eachChoiceHasItsDocumentedKey()
{
    QFETCH(QString, choice);
    QFETCH(QByteArray, line);
    const Options expected = otherThanTheDefault(choice);
    writeFile("[General]\n" + line + "\n");
    const WarningRecorder warnings;
    {
        const Settings read;
        QVERIFY2(read.saved() == expected, qPrintable(describe(read.saved())));
    }
    QVERIFY(QFile::remove(fileName()));
    Settings settings;
    settings.startRun(settings.saved());
    settings.keep(expected);
    QFile file(fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY2(lines.contains(line), qPrintable(QString::fromUtf8(lines.join('\n'))));
    QCOMPARE(warnings.text(), QString());
}

// Each change is kept at once; what the command line chose for the run
// (here, no guide and no antialiasing) stays as it was saved, unless the
// player changes it.
void SettingsTest::changesSurviveAndTheCommandLineIsNotSaved()
{
    const WarningRecorder warnings;
    {
        Settings settings;
        QVERIFY2(settings.saved() == Options(), qPrintable(describe(settings.saved())));
        Options run = settings.saved();
        run.guide = false;
        run.antialiasing = false;
        settings.startRun(run);
        Options now = run;
        now.help = false;
        settings.keep(now);
        now.fullScreen = true;
        settings.keep(now);
        now.shadows = false;
        settings.keep(now);
    }
    Options expected;
    expected.help = false;
    expected.fullScreen = true;
    expected.shadows = false;
    const Settings again;
    QVERIFY2(again.saved() == expected, qPrintable(describe(again.saved())));

    // The player's own change of the guide is kept.
    Settings settings;
    Options run = settings.saved();
    run.guide = false;
    settings.startRun(run);
    run.guide = true;
    settings.keep(run);
    run.guide = false;
    settings.keep(run);
    expected.guide = false;
    QVERIFY2(Settings().saved() == expected, qPrintable(describe(Settings().saved())));
    QCOMPARE(warnings.text(), QString());
}

void SettingsTest::nothingIsWrittenWithoutAChange()
{
    Settings settings;
    settings.startRun(settings.saved());
    settings.keep(settings.saved());
    QVERIFY2(!QFile::exists(fileName()), "choices that did not change were written");
    Options now = settings.saved();
    now.help = false;
    settings.keep(now);
    QVERIFY(QFile::exists(fileName()));
    QFile::remove(fileName());
    for (int i = 0; i < 100; ++i)
        settings.keep(now);
    QVERIFY2(!QFile::exists(fileName()), "the same choices were written again");
}

void SettingsTest::unusableSettingsGiveTheDefaults_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("helpRead");
    QTest::addColumn<QString>("warning");
    // Cut off in the middle of a section's name, with bytes of another file.
    static constexpr char corrupt[] = "help=false\n[Gen\x89PNG\r\n\x1a\n\x00\x00guide=\xff";
    QTest::newRow("corrupt file") << QByteArray(corrupt, sizeof corrupt - 1) << false
                                  << QStringLiteral("Cannot read the settings in ");
    QTest::newRow("a number for a choice") << QByteArray("[General]\nhelp=false\nguide=12\n") << true
                                           << QStringLiteral("Ignored the settings guide in ");
    QTest::newRow("a list for a choice") << QByteArray("[General]\nhelp=false\nguide=a, b\nfullScreen=maybe\n") << true
                                         << QStringLiteral("Ignored the settings fullScreen, guide in ");
    QTest::newRow("a volume past 100") << QByteArray("[General]\nhelp=false\nvolume=150\n") << true
                                       << QStringLiteral("Ignored the settings volume in ");
    QTest::newRow("a word for the volume") << QByteArray("[General]\nhelp=false\nvolume=loud\n") << true
                                           << QStringLiteral("Ignored the settings volume in ");
    QTest::newRow("a word for the mute") << QByteArray("[General]\nhelp=false\nmuted=1\n") << true
                                         << QStringLiteral("Ignored the settings muted in ");
}

// A file it cannot read, or a value that is not a choice, gives the
// defaults for what it spoils, in one warning line; what is readable in a
// readable file still counts, and the next change is kept as ever.
void SettingsTest::unusableSettingsGiveTheDefaults()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, helpRead);
    QFETCH(QString, warning);
    writeFile(contents);
    WarningRecorder warnings;
    Settings settings;
    Options expected;
    expected.help = !helpRead;
    QVERIFY2(settings.saved() == expected, qPrintable(describe(settings.saved())));
    QCOMPARE(warnings.warnings().size(), 1);
    QVERIFY2(warnings.text().contains(warning + fileName()), qPrintable(warnings.text()));

    warnings.clear();
    settings.startRun(settings.saved());
    Options now = settings.saved();
    now.fullScreen = true;
    settings.keep(now);
    QCOMPARE(warnings.text(), QString());
    QCOMPARE(QSettings().value(QStringLiteral("fullScreen")).toString(), QStringLiteral("true"));
}

// The run goes on: one warning on the first change that cannot be saved,
// none after it.
void SettingsTest::aFolderThatCannotBeWrittenGivesOneWarning()
{
    const QString folder = QFileInfo(fileName()).path();
    QVERIFY(QDir().mkpath(folder));
    const SmallDisk readOnly(folder, 64, SmallDisk::ReadOnly);
    if (!readOnly.isMounted())
        MAVLE_SKIP(QStringLiteral("cannot mount a read-only folder: %1").arg(readOnly.error()));
    WarningRecorder warnings;
    Settings settings;
    QVERIFY(settings.saved() == Options());
    QCOMPARE(warnings.text(), QString());
    settings.startRun(settings.saved());
    Options now = settings.saved();
    now.help = false;
    settings.keep(now);
    now.guide = false;
    settings.keep(now);
    QCOMPARE(warnings.warnings().size(), 1);
    QVERIFY2(warnings.text().contains(QStringLiteral("Cannot save the settings in ") + fileName()),
             qPrintable(warnings.text()));
    QVERIFY(!QFile::exists(fileName()));
}

void SettingsTest::resetForgetsWhatWasSaved()
{
    writeFile("[General]\nhelp=false\nfullScreen=true\nguide=false\nshadows=false\nantialiasing=false\n");
    {
        const Settings read;
        Options written;
        written.help = false;
        written.fullScreen = true;
        written.guide = false;
        written.shadows = false;
        written.antialiasing = false;
        QVERIFY2(read.saved() == written, qPrintable(describe(read.saved())));
    }
    const Settings reset(true);
    QVERIFY2(reset.saved() == Options(), qPrintable(describe(reset.saved())));
    const Settings after;
    QVERIFY2(after.saved() == Options(), qPrintable(describe(after.saved())));
}

// The best round's time is kept at once, read back by the next run, and
// forgotten with the rest.
void SettingsTest::bestTimeSurvivesARestart()
{
    {
        Settings first;
        QVERIFY(!first.bestTime());
        first.keepBestTime(83.4);
        QCOMPARE(first.bestTime(), std::optional<double>(83.4));
    }
    {
        Settings second;
        QCOMPARE(second.bestTime(), std::optional<double>(83.4));
        second.keepBestTime(61.25);
    }
    WarningRecorder warnings;
    QCOMPARE(Settings().bestTime(), std::optional<double>(61.25));
    QCOMPARE(warnings.text(), QString());
    const Settings reset(true);
    QVERIFY(!reset.bestTime());
    QVERIFY(!Settings().bestTime());
}

// Each yard size keeps its own best: one of two cars and one of a hundred
// beside the one car's, each read back under its own size, none taken for
// another's.
void SettingsTest::bestTimesOfEachYardSizeSurviveARestart()
{
    {
        Settings first;
        first.keepBestTime(1, 12.5);
        first.keepBestTime(2, 31.0);
        first.keepBestTime(100, 1234.5);
    }
    WarningRecorder warnings;
    const Settings second;
    QCOMPARE(warnings.text(), QString());
    QCOMPARE(second.bestTime(1), std::optional<double>(12.5));
    QCOMPARE(second.bestTime(2), std::optional<double>(31.0));
    QCOMPARE(second.bestTime(100), std::optional<double>(1234.5));
    QVERIFY(!second.bestTime(3));
    QCOMPARE(second.bestTimes(), (std::map<int, double>{{1, 12.5}, {2, 31.0}, {100, 1234.5}}));
    // The one car's under the name it always had, so that a best time kept
    // by an earlier version still counts.
    QCOMPARE(QSettings().value(QStringLiteral("bestTime")).toDouble(), 12.5);
    QCOMPARE(QSettings().value(QStringLiteral("bestTime2")).toDouble(), 31.0);
}

void SettingsTest::unusableBestTimeIsIgnored_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("helpRead");
    QTest::addColumn<QString>("warning");
    static constexpr char corrupt[] = "bestTime=12.5\n[Gen\x89PNG\r\n\x1a\n\x00\x00help=\xff";
    QTest::newRow("corrupt file") << QByteArray(corrupt, sizeof corrupt - 1) << false
                                  << QStringLiteral("Cannot read the settings in ");
    QTest::newRow("a word") << QByteArray("[General]\nhelp=false\nbestTime=fast\n") << true
                            << QStringLiteral("Ignored the settings bestTime in ");
    QTest::newRow("a list") << QByteArray("[General]\nhelp=false\nbestTime=12, 13\n") << true
                            << QStringLiteral("Ignored the settings bestTime in ");
    QTest::newRow("a truth value") << QByteArray("[General]\nhelp=false\nbestTime=true\n") << true
                                   << QStringLiteral("Ignored the settings bestTime in ");
    QTest::newRow("zero") << QByteArray("[General]\nhelp=false\nbestTime=0\n") << true
                          << QStringLiteral("Ignored the settings bestTime in ");
    QTest::newRow("negative") << QByteArray("[General]\nhelp=false\nbestTime=-3.5\n") << true
                              << QStringLiteral("Ignored the settings bestTime in ");
    QTest::newRow("endless") << QByteArray("[General]\nhelp=false\nbestTime=inf\n") << true
                             << QStringLiteral("Ignored the settings bestTime in ");
    QTest::newRow("not a number") << QByteArray("[General]\nhelp=false\nbestTime=nan\n") << true
                                  << QStringLiteral("Ignored the settings bestTime in ");
    QTest::newRow("with a broken choice") << QByteArray("[General]\nhelp=false\nguide=12\nbestTime=x\n") << true
                                          << QStringLiteral("Ignored the settings guide, bestTime in ");
    QTest::newRow("another size's") << QByteArray("[General]\nhelp=false\nbestTime6=-1\n") << true
                                    << QStringLiteral("Ignored the settings bestTime6 in ");
}

// A best time that the program did not write is no time to beat: it is
// ignored with one warning, with whatever else spoils the file, and the
// next best time is kept as ever.
void SettingsTest::unusableBestTimeIsIgnored()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, helpRead);
    QFETCH(QString, warning);
    writeFile(contents);
    WarningRecorder warnings;
    Settings settings;
    QVERIFY2(!settings.bestTime(), qPrintable(QString::number(settings.bestTime().value_or(0.0))));
    QCOMPARE(settings.saved().help, !helpRead);
    QCOMPARE(warnings.warnings().size(), 1);
    QVERIFY2(warnings.text().contains(warning + fileName()), qPrintable(warnings.text()));

    warnings.clear();
    settings.keepBestTime(42.5);
    QCOMPARE(warnings.text(), QString());
    QCOMPARE(Settings().bestTime(), std::optional<double>(42.5));
}

// The keys the player bound are written at once, each action by its name,
// a key held by place with its place, and read back as they were; a key
// bound as at start again leaves the file.
void SettingsTest::reboundKeysSurviveByActionAndPlace()
{
    {
        Settings first;
        ActionMap actions;
        actions.bind(Control::Drive, {ActionMap::Key{Qt::Key_K, false, 45}});
        actions.bind(Control::NewYard, {ActionMap::Key{Qt::Key_R, true}});
        first.keepBindings(actions);
    }
    QFile file(fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY2(written.contains("drive=K@45\n") && written.contains("newYard=Ctrl+R\n"), written.constData());

    Settings second;
    QCOMPARE(boundIn(second),
             QStringList({bound(Control::Drive, Qt::Key_K, false, 45), bound(Control::NewYard, Qt::Key_R, true)}));
    ActionMap actions;
    actions.bind(Control::NewYard, {ActionMap::Key{Qt::Key_R, true}});
    second.keepBindings(actions);
    QCOMPARE(boundIn(Settings()), QStringList({bound(Control::NewYard, Qt::Key_R, true)}));
    QCOMPARE(boundIn(Settings(true)), QStringList());
    QCOMPARE(boundIn(Settings()), QStringList());
}

void SettingsTest::brokenBindingsAreIgnoredOneWarningEach_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("warnings");

    const QString unknown = QStringLiteral("Ignored the key binding %1 in %2: there is no such action.");
    const QString unreadable = QStringLiteral("Ignored the key binding %1 in %2: its key cannot be read;");
    const QString shared = QStringLiteral("Ignored the key binding %1 in %2: it shares a key with %3;");
    const QString drivesOnK = bound(Control::Drive, Qt::Key_K, false, 45);

    QTest::newRow("all usable") << QByteArray("drive=K@45\nguide=J\nhelp=H\n")
                                << QStringList({drivesOnK, bound(Control::Guide, Qt::Key_J), bound(Control::Help, Qt::Key_H)})
                                << QStringList();
    QTest::newRow("an unknown action") << QByteArray("fly=X\ndrive=K@45\n") << QStringList({drivesOnK})
                                       << QStringList({unknown.arg(QStringLiteral("fly"))});
    QTest::newRow("no key at all") << QByteArray("drive=K@45\nhelp=\n") << QStringList({drivesOnK})
                                   << QStringList({unreadable.arg(QStringLiteral("help"))});
    QTest::newRow("not a key") << QByteArray("help=@@@\n") << QStringList()
                               << QStringList({unreadable.arg(QStringLiteral("help"))});
    QTest::newRow("a crane key without its place") << QByteArray("drive=K\n") << QStringList()
                                                   << QStringList({unreadable.arg(QStringLiteral("drive"))});
    QTest::newRow("a command with a place") << QByteArray("help=F2@68\n") << QStringList()
                                            << QStringList({unreadable.arg(QStringLiteral("help"))});
    QTest::newRow("a place no keyboard has") << QByteArray("drive=K@400\n") << QStringList()
                                             << QStringList({unreadable.arg(QStringLiteral("drive"))});
    QTest::newRow("a chord with Alt") << QByteArray("help=Alt+F2\n") << QStringList()
                                      << QStringList({unreadable.arg(QStringLiteral("help"))});
    QTest::newRow("Ctrl with a crane key") << QByteArray("drive=Ctrl+K@45\n") << QStringList()
                                           << QStringList({unreadable.arg(QStringLiteral("drive"))});
    QTest::newRow("two saved actions on one key")
        << QByteArray("drive=K@45\nsteerLeft=K@45\nhelp=F2\n") << QStringList({bound(Control::Help, Qt::Key_F2)})
        << QStringList({shared.arg(QStringLiteral("drive"), QStringLiteral("%2"), QStringLiteral("steerLeft"))});
    QTest::newRow("on another action's key from the start")
        << QByteArray("pause=H\n") << QStringList()
        << QStringList({shared.arg(QStringLiteral("pause"), QStringLiteral("%2"), QStringLiteral("guide"))});
    QTest::newRow("a command on a crane key's place")
        << QByteArray("guide=G\n") << QStringList()
        << QStringList({shared.arg(QStringLiteral("guide"), QStringLiteral("%2"), QStringLiteral("jibDown"))});
    // The guide goes back to H, which the pause took: both are warned of.
    QTest::newRow("one going back takes another's key")
        << QByteArray("guide=G\npause=H\n") << QStringList()
        << QStringList({shared.arg(QStringLiteral("guide"), QStringLiteral("%2"), QStringLiteral("jibDown")),
                        shared.arg(QStringLiteral("pause"), QStringLiteral("%2"), QStringLiteral("guide"))});
}

// A binding that cannot be used leaves its action with its keys from the
// start and says so in one line; the usable ones still count.
void SettingsTest::brokenBindingsAreIgnoredOneWarningEach()
{
    QFETCH(QByteArray, keys);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, warnings);
    writeFile("[General]\nhelp=false\n[keys]\n" + keys);
    WarningRecorder recorder;
    const Settings settings;
    QVERIFY(!settings.saved().help);
    QCOMPARE(boundIn(settings), expected);
    QCOMPARE(recorder.warnings().size(), warnings.size());
    for (int i = 0; i < warnings.size(); ++i) {
        const QString wanted = warnings.at(i).arg(fileName());
        QVERIFY2(recorder.warnings().at(i).contains(wanted),
                 qPrintable(QStringLiteral("expected '%1' in '%2'").arg(wanted, recorder.warnings().at(i))));
    }
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "SettingsTest.moc"
