#pragma once

#include "app/ActionMap.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>

// What the player's keyboard layout prints on each key, found by the key's
// place: the label that the key help, `mavle --help` and the preferences
// show for a key held by its place. On a US keyboard every label is what the
// input table names; on a French one the key in W's place reads Z.
//
// The layout is libxkbcommon's keymap. On X11 it is the server's own keymap
// (libxkbcommon-x11 on the application's connection), read again whenever
// the server tells that it changed (a new keyboard, a new map, another of
// its layouts chosen: XKB events, seen by a native event filter) and
// whenever the application gets the keyboard back. Elsewhere (Wayland, where
// only the compositor's keyboard object hands the keymap to the window that
// has the focus) the labels are those of the layout that the environment
// names (XKB_DEFAULT_LAYOUT and its kin), else of a US keyboard.
class KeyLabels : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Every key code a keymap may hold: X's are from 8 to 255.
    static constexpr std::size_t placeCount = 256;
    using Table = std::array<QString, placeCount>;

    // The desktop's layout as it stands, followed from now on.
    explicit KeyLabels(QObject *parent = nullptr);
    ~KeyLabels() override;

    // The label of one place, or an empty text where the layout prints no
    // character there (Shift, the function keys, a dead key).
    QString label(KeyPlace place) const;
    // The labels as they are now, for the lists; a copy, valid for good.
    ActionMap::PlaceLabels labels() const { return labelsOf(m_table); }
    // Reads the desktop's layout again now, and tells if a label changed.
    void readAgain();

    // The labels of a layout as XKB names it ("us", "fr", "de"), with a
    // variant or none: what such a keyboard prints.
    static ActionMap::PlaceLabels ofLayout(const QString &layout, const QString &variant = {});
    // The desktop's layout read once, without an application object, for
    // the command line: the X server's where DISPLAY names one that answers,
    // else what the environment names.
    static ActionMap::PlaceLabels ofDesktop();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // Some key's label changed: the layout changed, or another of its
    // layouts was chosen.
    void changed();

private:
    static ActionMap::PlaceLabels labelsOf(const Table &table);
    void scheduleReading();

    Table m_table;
    // The first event number of the X server's XKB extension on the
    // application's connection; 0 off X11.
    std::uint8_t m_xkbEvent = 0;
    // A layout change comes as several events: they are read as one.
    QTimer m_reading;
};
