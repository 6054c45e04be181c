#include "app/Settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <optional>

namespace {

// Every choice that is kept, a row each.
struct Entry
{
    const char *key;
    bool Options::*member;
};

constexpr Entry entries[] = {
    {"help", &Options::help},
    {"fullScreen", &Options::fullScreen},
    {"guide", &Options::guide},
    {"shadows", &Options::shadows},
    {"antialiasing", &Options::antialiasing},
    {"muted", &Options::muted},
};

// The sound's volume, the one choice that is a number: a whole number from 0
// to 100.
constexpr const char *volumeKey = "volume";
// The key of the best round's time, in seconds.
// A yard of one car keeps its best time under "bestTime", as it always
// has; a yard of n cars under "bestTime" and n.
const char *const bestTimeKey = "bestTime";
constexpr int mostCars = 100;

QString bestTimeKeyFor(int cars)
{
    const QString key = QString::fromLatin1(bestTimeKey);
    return cars == 1 ? key : key + QString::number(cars);
}

QString text(const char *source)
{
    return QCoreApplication::translate("Settings", source);
}

// Only true and false: anything else, a number included, was not written by
// the program and means nothing sure.
std::optional<bool> boolOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString word = value.toString().trimmed();
        if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

std::optional<int> volumeOf(const QVariant &value)
{
    bool isNumber = false;
    const int volume = value.typeId() == QMetaType::Int ? value.toInt(&isNumber) : value.toString().trimmed().toInt(&isNumber);
    if (!isNumber || volume < 0 || volume > 100)
        return std::nullopt;
    return volume;
}

// A time in seconds, as the program writes it: a plain positive number.
// Anything else (a word, a list, zero, a negative or endless number) was not
// written by the program, and a best time of it would never be beaten or
// would mean nothing.
std::optional<double> timeOf(const QVariant &value)
{
    bool ok = false;
    double seconds = 0.0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int)
        seconds = value.toDouble(&ok);
    else if (value.typeId() == QMetaType::QString)
        seconds = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0.0)
        return std::nullopt;
    return seconds;
}

} // namespace

Settings::Settings(bool forget)
{
    QSettings settings;
    if (forget) {
        settings.clear();
        settings.sync();
        if (settings.status() == QSettings::AccessError) {
            qWarning().noquote() << text(QT_TRANSLATE_NOOP("Settings", "Cannot forget the settings in %1; starting with the defaults."))
                                        .arg(settings.fileName());
        }
        return;
    }
    // A file that cannot be parsed may still give some keys: none of them
    // is trusted.
    if (settings.status() != QSettings::NoError) {
        qWarning().noquote() << text(QT_TRANSLATE_NOOP("Settings", "Cannot read the settings in %1; starting with the defaults."))
                                    .arg(settings.fileName());
        return;
    }
    QStringList unusable;
    for (const Entry &entry : entries) {
        const QString key = QString::fromLatin1(entry.key);
        if (!settings.contains(key))
            continue;
        if (const std::optional<bool> value = boolOf(settings.value(key)))
            m_saved.*entry.member = *value;
        else
            unusable << key;
    }
    const QString volume = QString::fromLatin1(volumeKey);
    if (settings.contains(volume)) {
        if (const std::optional<int> value = volumeOf(settings.value(volume)))
            m_saved.volume = *value;
        else
            unusable << volume;
    }
    for (int cars = 1; cars <= mostCars; ++cars) {
        const QString bestTime = bestTimeKeyFor(cars);
        if (!settings.contains(bestTime))
            continue;
        if (const std::optional<double> seconds = timeOf(settings.value(bestTime)))
            m_bestTimes[cars] = *seconds;
        else
            unusable << bestTime;
    }
    if (!unusable.isEmpty()) {
        qWarning().noquote() << text(QT_TRANSLATE_NOOP("Settings", "Ignored the settings %1 in %2, which hold no usable value; using the defaults for them."))
                                    .arg(unusable.join(QLatin1String(", ")), settings.fileName());
    }
    m_run = m_saved;
}

void Settings::keep(const Options &now)
{
    QSettings settings;
    bool changed = false;
    for (const Entry &entry : entries) {
        const bool value = now.*entry.member;
        if (value == m_run.*entry.member)
            continue;
        m_run.*entry.member = value;
        m_saved.*entry.member = value;
        settings.setValue(QString::fromLatin1(entry.key), value);
        changed = true;
    }
    if (now.volume != m_run.volume) {
        m_run.volume = now.volume;
        m_saved.volume = now.volume;
        settings.setValue(QString::fromLatin1(volumeKey), now.volume);
        changed = true;
    }
    if (!changed)
        return;
    settings.sync();
    if (settings.status() == QSettings::AccessError && !m_warnedAboutWriting) {
        m_warnedAboutWriting = true;
        qWarning().noquote() << text(QT_TRANSLATE_NOOP("Settings", "Cannot save the settings in %1; the choices of this run will not be remembered."))
                                    .arg(settings.fileName());
    }
}

std::optional<double> Settings::bestTime(int cars) const
{
    const auto found = m_bestTimes.find(cars);
    if (found == m_bestTimes.end())
        return std::nullopt;
    return found->second;
}

void Settings::keepBestTime(int cars, double seconds)
{
    m_bestTimes[cars] = seconds;
    QSettings settings;
    settings.setValue(bestTimeKeyFor(cars), seconds);
    settings.sync();
    if (settings.status() == QSettings::AccessError && !m_warnedAboutWriting) {
        m_warnedAboutWriting = true;
        qWarning().noquote() << text(QT_TRANSLATE_NOOP("Settings", "Cannot save the settings in %1; the choices of this run will not be remembered."))
                                    .arg(settings.fileName());
    }
}
