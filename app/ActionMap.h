#pragma once

#include "scene/InputTable.h"

#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

// Which keys reach which action, as data: it starts from the input table's
// bindings and takes the player's own over them, action by action. The
// input router asks it what a key event reaches; the key help, `mavle
// --help` and the README's check ask it for the keys of each row.
//
// A key of an action held by its place (the crane's keys, Shift, the
// cameras') is found by where it sits on the keyboard, whatever the layout
// types there; a command's or a camera key's by what it types, with or
// without Ctrl, as desktop shortcuts are. An event that comes without its
// place (a key sent by a test, a platform that does not tell) is found by
// what it types, for every action.
class ActionMap
{
public:
    // One key bound to an action.
    struct Key
    {
        // The Qt key code it types (on a US keyboard, for a key bound by
        // place), with Ctrl or not.
        int key = 0;
        bool ctrl = false;
        // Where it sits, for an action held by place; keyplace::none else.
        KeyPlace place = keyplace::none;
        // Not shown in the lists.
        bool alias = false;

        bool operator==(const Key &other) const
        {
            return key == other.key && ctrl == other.ctrl && place == other.place;
        }
    };
    using Keys = QVector<Key>;

    // What a key's place is labelled on the player's keyboard, or an empty
    // text where that is not known: the key is then named by what it types.
    using PlaceLabels = std::function<QString(KeyPlace)>;

    // The input table's bindings.
    ActionMap();

    // The action the key reaches, if any.
    std::optional<Control> actionAt(KeyPlace place, int key, bool ctrl) const;

    const Keys &keysOf(Control control) const { return m_keys[index(control)]; }
    static Keys defaultKeysOf(Control control);
    // The action's keys from now on; an empty list unbinds it.
    void bind(Control control, const Keys &keys);
    void restoreDefaults();
    bool isDefault(Control control) const { return keysOf(control) == defaultKeysOf(control); }

    // A key as the lists name it: its place's label where one is known,
    // else what it types, with Ctrl where it needs it; translated.
    static QString nameOf(const Key &key, const PlaceLabels &labels = {});
    // The keys of a row as the lists show them ("A / D", "Arrows, drag",
    // "Print / Ctrl+S"): each action's keys that are not aliases, in the
    // row's order, then its mouse actions; a row's group name while all
    // its keys are those bound at start.
    QString rowKeys(const ControlRow &row, const PlaceLabels &labels = {}) const;
    // Every row's, in the table's order.
    QStringList allRowKeys(const PlaceLabels &labels = {}) const;

private:
    static constexpr std::size_t index(Control control) { return std::size_t(control); }

    std::array<Keys, controlCount> m_keys;
};
