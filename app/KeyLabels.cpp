#include "app/KeyLabels.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// What the filter reads of the XKB protocol's events, as the X server sends
// them (the protocol's C header cannot be read as C++: it names a member
// "explicit"). Every XKB event has its kind in its second byte; a state
// notification has the parts of the state that changed at byte 28.
namespace xkbevent {
constexpr std::uint8_t newKeyboard = 0;
constexpr std::uint8_t map = 1;
constexpr std::uint8_t state = 2;
constexpr std::size_t kindOffset = 1;
constexpr std::size_t changedOffset = 28;
// The group's base, latched, locked and effective parts.
constexpr std::uint16_t groupParts = 16 | 32 | 64 | 128;
} // namespace xkbevent

struct ContextDeleter
{
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};
struct KeymapDeleter
{
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
};
struct StateDeleter
{
    void operator()(xkb_state *state) const { xkb_state_unref(state); }
};
struct ConnectionDeleter
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};
using Context = std::unique_ptr<xkb_context, ContextDeleter>;
using Keymap = std::unique_ptr<xkb_keymap, KeymapDeleter>;
using State = std::unique_ptr<xkb_state, StateDeleter>;
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

// The character a key types at one shift level of a layout, or none: a
// control character, a space, a dead key and a modifier print nothing of
// their own.
QString characterAt(xkb_keymap *keymap, xkb_keycode_t key, xkb_layout_index_t layout, xkb_level_index_t level)
{
    const xkb_keysym_t *symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, key, layout, level, &symbols) != 1)
        return {};
    const char32_t character = xkb_keysym_to_utf32(symbols[0]);
    constexpr char32_t space = 0x20;
    constexpr char32_t rubout = 0x7f;
    if (character <= space || character == rubout)
        return {};
    return QString::fromUcs4(&character, 1);
}

// What the key's cap shows, as people name it: its digit where the digit
// needs Shift (the number row of a French keyboard types & é " unshifted and
// is known by 1 2 3), else what it types, a letter in capitals.
QString capOf(xkb_keymap *keymap, xkb_keycode_t key, xkb_layout_index_t layout)
{
    QString shifted = characterAt(keymap, key, layout, 1);
    if (shifted.size() == 1 && shifted.at(0).isDigit())
        return shifted;
    return characterAt(keymap, key, layout, 0).toUpper();
}

KeyLabels::Table tableOf(xkb_keymap *keymap, xkb_layout_index_t layout)
{
    KeyLabels::Table table;
    if (!keymap)
        return table;
    const xkb_keycode_t first = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(keymap), 0);
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap), KeyLabels::placeCount - 1);
    for (xkb_keycode_t key = first; key <= last; ++key) {
        if (layout < xkb_keymap_num_layouts_for_key(keymap, key))
            table[key] = capOf(keymap, key, layout);
    }
    return table;
}

// A layout as XKB's rules name it; an empty name leaves it to the
// environment (XKB_DEFAULT_LAYOUT and its kin) and then to a US keyboard.
KeyLabels::Table tableOfNames(const QString &layout, const QString &variant, bool fromEnvironment)
{
    const Context context(
        xkb_context_new(fromEnvironment ? XKB_CONTEXT_NO_FLAGS : XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!context)
        return {};
    const QByteArray layoutName = layout.toUtf8();
    const QByteArray variantName = variant.toUtf8();
    xkb_rule_names names{};
    names.layout = layout.isEmpty() ? nullptr : layoutName.constData();
    names.variant = variant.isEmpty() ? nullptr : variantName.constData();
    const Keymap keymap(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    return tableOf(keymap.get(), 0);
}

// The X server's keymap, with the layout that is chosen now; nothing where
// the server has no XKB.
std::optional<KeyLabels::Table> tableOfServer(xcb_connection_t *connection, std::uint8_t *xkbEvent = nullptr)
{
    std::uint8_t firstEvent = 0;
    if (!connection
        || !xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent,
                                        nullptr)) {
        return std::nullopt;
    }
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    const Context context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (device < 0 || !context)
        return std::nullopt;
    const Keymap keymap(
        xkb_x11_keymap_new_from_device(context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return std::nullopt;
    const State state(xkb_x11_state_new_from_device(keymap.get(), connection, device));
    const xkb_layout_index_t layout = state ? xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE) : 0;
    if (xkbEvent)
        *xkbEvent = firstEvent;
    return tableOf(keymap.get(), layout);
}

xcb_connection_t *applicationConnection()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return nullptr;
    auto *x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

KeyLabels::KeyLabels(QObject *parent)
    : QObject(parent)
{
    m_reading.setSingleShot(true);
    m_reading.setInterval(0);
    connect(&m_reading, &QTimer::timeout, this, &KeyLabels::readAgain);
    readAgain();
    if (m_xkbEvent != 0)
        QCoreApplication::instance()->installNativeEventFilter(this);
    // Another program may have changed the layout while this one had not
    // the keyboard, and a platform may not tell.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                scheduleReading();
        });
    }
}

KeyLabels::~KeyLabels()
{
    if (m_xkbEvent != 0 && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

QString KeyLabels::label(KeyPlace place) const
{
    return place > 0 && std::size_t(place) < placeCount ? m_table[std::size_t(place)] : QString();
}

ActionMap::PlaceLabels KeyLabels::labelsOf(const Table &table)
{
    return [table](KeyPlace place) {
        return place > 0 && std::size_t(place) < placeCount ? table[std::size_t(place)] : QString();
    };
}

void KeyLabels::readAgain()
{
    std::optional<Table> table = tableOfServer(applicationConnection(), &m_xkbEvent);
    if (!table)
        table = tableOfNames({}, {}, true);
    if (*table == m_table)
        return;
    m_table = *table;
    emit changed();
}

void KeyLabels::scheduleReading()
{
    m_reading.start();
}

ActionMap::PlaceLabels KeyLabels::ofLayout(const QString &layout, const QString &variant)
{
    return labelsOf(tableOfNames(layout, variant, false));
}

ActionMap::PlaceLabels KeyLabels::ofDesktop()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        int screen = 0;
        const Connection connection(xcb_connect(nullptr, &screen));
        if (connection && xcb_connection_has_error(connection.get()) == 0) {
            if (const std::optional<Table> table = tableOfServer(connection.get()))
                return labelsOf(*table);
        }
    }
    return labelsOf(tableOfNames({}, {}, true));
}

// Only what changes the labels: a new keyboard, a new map, another layout
// chosen. Qt asks for every state change, a modifier's too, on its
// connection; those pass.
bool KeyLabels::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || m_xkbEvent == 0)
        return false;
    constexpr std::uint8_t sentByClient = 0x80;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~sentByClient) != m_xkbEvent)
        return false;
    const auto *bytes = static_cast<const std::uint8_t *>(message);
    switch (bytes[xkbevent::kindOffset]) {
    case xkbevent::newKeyboard:
    case xkbevent::map:
        scheduleReading();
        break;
    case xkbevent::state: {
        std::uint16_t changed = 0;
        std::memcpy(&changed, bytes + xkbevent::changedOffset, sizeof changed);
        if ((changed & xkbevent::groupParts) != 0)
            scheduleReading();
        break;
    }
    default:
        break;
    }
    return false;
}
