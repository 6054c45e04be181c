#include "app/Settings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QKeySequence>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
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

// The group of the player's own keys, and the name of each action in it.
constexpr const char *keysGroup = "keys";

struct ActionName
{
    Control control;
    const char *name;
};

constexpr ActionName actionNames[] = {
    {Control::Drive, "drive"},
    {Control::SteerLeft, "steerLeft"},
    {Control::SteerRight, "steerRight"},
    {Control::SlewLeft, "slewLeft"},
    {Control::SlewRight, "slewRight"},
    {Control::BoomUp, "boomUp"},
    {Control::BoomDown, "boomDown"},
    {Control::JibUp, "jibUp"},
    {Control::JibDown, "jibDown"},
    {Control::OverviewCamera, "overviewCamera"},
    {Control::FrontCamera, "frontCamera"},
    {Control::ChaseCamera, "chaseCamera"},
    {Control::OrbitLeft, "orbitLeft"},
    {Control::OrbitRight, "orbitRight"},
    {Control::OrbitUp, "orbitUp"},
    {Control::OrbitDown, "orbitDown"},
    {Control::ZoomIn, "zoomIn"},
    {Control::ZoomOut, "zoomOut"},
    {Control::Steady, "steady"},
    {Control::CameraHome, "cameraHome"},
    {Control::Guide, "guide"},
    {Control::Help, "help"},
    {Control::Pause, "pause"},
    {Control::NewYard, "newYard"},
    {Control::SavePicture, "savePicture"},
    {Control::FullScreen, "fullScreen"},
    {Control::LeaveFullScreen, "leaveFullScreen"},
    {Control::Quit, "quit"},
    {Control::Mute, "mute"},
    {Control::Preferences, "preferences"},
};

std::optional<Control> controlNamed(const QString &name)
{
    for (const ActionName &action : actionNames) {
        if (name == QLatin1String(action.name))
            return action.control;
    }
    return std::nullopt;
}

QString nameOf(Control control)
{
    for (const ActionName &action : actionNames) {
        if (action.control == control)
            return QString::fromLatin1(action.name);
    }
    return {};
}

// A key as the file keeps it: what it types, in Qt's portable words, with
// its place after "@" for an action held by place.
QString keyText(const ActionMap::Key &key)
{
    const QKeyCombination combination(key.ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::Key(key.key));
    QString text = QKeySequence(combination).toString(QKeySequence::PortableText);
    if (key.place != keyplace::none)
        text += QLatin1Char('@') + QString::number(key.place);
    return text;
}

// A key of the file, for an action held by its place or not; nothing for a
// text that is not one key, a chord with another key than Ctrl, a place
// that no keyboard has, or a place where the action goes by what it types
// (or none where it goes by place).
std::optional<ActionMap::Key> keyOf(const QString &text, bool byPlace)
{
    // X's key codes, the places, run from 8 to 255.
    constexpr int firstPlace = 8;
    constexpr int lastPlace = 255;
    static const QRegularExpression placed(QStringLiteral("^(.+)@([0-9]{1,3})$"));
    QString typed = text.trimmed();
    KeyPlace place = keyplace::none;
    if (const QRegularExpressionMatch match = placed.match(typed); match.hasMatch()) {
        typed = match.captured(1);
        place = match.captured(2).toInt();
        if (place < firstPlace || place > lastPlace)
            return std::nullopt;
    }
    if (byPlace != (place != keyplace::none))
        return std::nullopt;
    const QKeySequence sequence = QKeySequence::fromString(typed, QKeySequence::PortableText);
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        return std::nullopt;
    const Qt::KeyboardModifiers modifiers = sequence[0].keyboardModifiers();
    if (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier)
        return std::nullopt;
    const bool ctrl = modifiers == Qt::ControlModifier;
    if (byPlace && ctrl)
        return std::nullopt;
    return ActionMap::Key{int(sequence[0].key()), ctrl, place};
}

// Two keys are one where a key event would reach both: the same place, or
// the same key typed with Ctrl or without.
bool sameKey(const ActionMap::Key &a, const ActionMap::Key &b)
{
    if (a.place != keyplace::none && b.place != keyplace::none)
        return a.place == b.place;
    return a.key == b.key && a.ctrl == b.ctrl;
}

bool shareAKey(const ActionMap::Keys &a, const ActionMap::Keys &b)
{
    return std::any_of(a.begin(), a.end(), [&b](const ActionMap::Key &key) {
        return std::any_of(b.begin(), b.end(), [&key](const ActionMap::Key &other) { return sameKey(key, other); });
    });
}

// The first two actions, the first of them saved, that share a key: a key
// event could reach only one of them.
std::optional<std::pair<Control, Control>> firstClash(const ActionMap &actions,
                                                      const std::array<bool, controlCount> &saved)
{
    for (std::size_t one = 0; one < controlCount; ++one) {
        for (std::size_t other = 0; other < controlCount; ++other) {
            const bool counted = saved[one] && one != other && !(saved[other] && other < one);
            if (counted && shareAKey(actions.keysOf(Control(one)), actions.keysOf(Control(other))))
                return std::pair{Control(one), Control(other)};
        }
    }
    return std::nullopt;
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
    readBindings(settings);
}

// Each action's row on its own first; then, while two actions share a key,
// the saved ones among them go back to their keys from the start, since a
// key can reach one action only.
void Settings::readBindings(QSettings &settings)
{
    ActionMap actions;
    std::array<bool, controlCount> saved{};
    const QString file = settings.fileName();
    settings.beginGroup(QString::fromLatin1(keysGroup));
    for (const QString &name : settings.childKeys()) {
        const std::optional<Control> control = controlNamed(name);
        if (!control) {
            qWarning().noquote() << text(QT_TRANSLATE_NOOP("Settings", "Ignored the key binding %1 in %2: there is no such action."))
                                        .arg(name, file);
            continue;
        }
        const QStringList texts = settings.value(name).toStringList();
        ActionMap::Keys keys;
        for (const QString &keyText : texts) {
            if (const std::optional<ActionMap::Key> key = keyOf(keyText, goesByPlace(*control)))
                keys.append(*key);
        }
        if (texts.isEmpty() || keys.size() != texts.size()) {
            qWarning().noquote() << text(QT_TRANSLATE_NOOP("Settings", "Ignored the key binding %1 in %2: its key cannot be read; the action keeps its keys from the start."))
                                        .arg(name, file);
            continue;
        }
        actions.bind(*control, keys);
        saved[std::size_t(*control)] = true;
    }
    settings.endGroup();

    while (const std::optional<std::pair<Control, Control>> clash = firstClash(actions, saved)) {
        const auto [one, other] = *clash;
        qWarning().noquote() << text(QT_TRANSLATE_NOOP("Settings", "Ignored the key binding %1 in %2: it shares a key with %3; both keep their keys from the start."))
                                    .arg(nameOf(one), file, nameOf(other));
        for (const Control control : {one, other}) {
            saved[std::size_t(control)] = false;
            actions.bind(control, ActionMap::defaultKeysOf(control));
        }
    }
    for (std::size_t control = 0; control < controlCount; ++control) {
        if (saved[control])
            m_bindings.append({Control(control), actions.keysOf(Control(control))});
    }
}

void Settings::keepBindings(const ActionMap &actions)
{
    Bindings now;
    for (const ActionName &action : actionNames) {
        if (!actions.isDefault(action.control))
            now.append({action.control, actions.keysOf(action.control)});
    }
    if (now == m_bindings)
        return;
    m_bindings = now;
    QSettings settings;
    settings.remove(QString::fromLatin1(keysGroup));
    settings.beginGroup(QString::fromLatin1(keysGroup));
    for (const auto &[control, keys] : now) {
        QStringList texts;
        for (const ActionMap::Key &key : keys)
            texts << keyText(key);
        settings.setValue(nameOf(control), texts);
    }
    settings.endGroup();
    settings.sync();
    warnIfNotWritten(settings);
}

void Settings::warnIfNotWritten(const QSettings &settings)
{
    if (settings.status() == QSettings::AccessError && !m_warnedAboutWriting) {
        m_warnedAboutWriting = true;
        qWarning().noquote() << text(QT_TRANSLATE_NOOP("Settings", "Cannot save the settings in %1; the choices of this run will not be remembered."))
                                    .arg(settings.fileName());
    }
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
    warnIfNotWritten(settings);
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
    warnIfNotWritten(settings);
}
