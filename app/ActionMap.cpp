/*
 * Keeps one list of keys for each control, finds the control a key event reaches, and words the
 * lists for the key help. The constructor fills them from the keyBindings table, and bind()
 * replaces one control's list whole. actionAt() searches the same lists that rowKeys() prints, so
 * a changed binding shows in both. Names are translated when they are asked for, so a translator
 * has to be installed before.
 */
#include "app/ActionMap.h"

#include <QCoreApplication>
#include <QKeySequence>

namespace {

QString translated(const char *source)
{
    return QCoreApplication::translate("Controls", source);
}

// The names of the keys whose name is not the character they type.
QString specialName(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return translated(QT_TRANSLATE_NOOP("Controls", "Shift"));
    case Qt::Key_Home:
        return translated(QT_TRANSLATE_NOOP("Controls", "Home"));
    case Qt::Key_Print:
        return translated(QT_TRANSLATE_NOOP("Controls", "Print"));
    case Qt::Key_Escape:
        return translated(QT_TRANSLATE_NOOP("Controls", "Esc"));
    case Qt::Key_Left:
        return translated(QT_TRANSLATE_NOOP("Controls", "Left"));
    case Qt::Key_Right:
        return translated(QT_TRANSLATE_NOOP("Controls", "Right"));
    case Qt::Key_Up:
        return translated(QT_TRANSLATE_NOOP("Controls", "Up"));
    case Qt::Key_Down:
        return translated(QT_TRANSLATE_NOOP("Controls", "Down"));
    default:
        break;
    }
    // Relies on Qt numbering its function keys in sequence: Key_F5 lies 4 above Key_F1, and 4 + 1
    // gives "F5".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    // Qt's codes for printable ASCII keys equal the characters, letters in upper case, so 0x41
    // gives "A". Space (0x20) stays outside the range, since it would show as a blank, and is
    // named by QKeySequence.
    if (key > 0x20 && key < 0x7f)
        return QString(QChar(key));
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

} // namespace

ActionMap::ActionMap()
{
    restoreDefaults();
}

ActionMap::Keys ActionMap::defaultKeysOf(Control control)
{
    Keys keys;
    for (const KeyBinding &binding : keyBindings) {
        if (binding.control == control)
            keys.append({binding.key, binding.ctrl, binding.place, binding.alias});
    }
    return keys;
}

void ActionMap::restoreDefaults()
{
    for (std::size_t i = 0; i < controlCount; ++i)
        m_keys[i] = defaultKeysOf(Control(i));
}

void ActionMap::bind(Control control, const Keys &keys)
{
    m_keys[index(control)] = keys;
}

std::optional<Control> ActionMap::actionAt(KeyPlace place, int key, bool ctrl) const
{
    // The first match in the order of Control wins, so where two controls share a key the later
    // one is not reached by it.
    for (std::size_t i = 0; i < controlCount; ++i) {
        const auto control = Control(i);
        const bool byPlace = goesByPlace(control) && place != keyplace::none;
        for (const Key &bound : m_keys[i]) {
            // With a place known, Ctrl rules out the controls held by place, which leaves Ctrl
            // with that key free for a control found by what it types.
            const bool found = byPlace ? bound.place == place && !ctrl : bound.key == key && bound.ctrl == ctrl;
            if (found)
                return control;
        }
    }
    return std::nullopt;
}

QString ActionMap::nameOf(const Key &key, const PlaceLabels &labels)
{
    QString name = key.place != keyplace::none && labels ? labels(key.place) : QString();
    if (name.isEmpty())
        name = specialName(key.key);
    if (key.ctrl)
        return translated(QT_TRANSLATE_NOOP("Controls", "Ctrl+%1")).arg(name);
    return name;
}

QString ActionMap::rowKeys(const ControlRow &row, const PlaceLabels &labels) const
{
    bool atStart = true;
    QStringList keys;
    QStringList mouse;
    for (std::size_t i = 0; i < row.count; ++i) {
        const Control control = row.controls[i];
        if (const char *name = mouseName(control)) {
            mouse << translated(name);
            continue;
        }
        // Mouse controls have left the loop by now, so they don't affect atStart. The comparison
        // takes in the order of the keys but not their alias flag.
        atStart = atStart && isDefault(control);
        for (const Key &key : keysOf(control)) {
            if (!key.alias)
                keys << nameOf(key, labels);
        }
    }
    QStringList parts;
    if (row.group && atStart)
        parts << translated(row.group);
    else if (!keys.isEmpty())
        parts << keys.join(QStringLiteral(" / "));
    parts << mouse;
    return parts.join(QStringLiteral(", "));
}

QStringList ActionMap::allRowKeys(const PlaceLabels &labels) const
{
    QStringList rows;
    for (const ControlRow &row : controlRows)
        rows << rowKeys(row, labels);
    return rows;
}
