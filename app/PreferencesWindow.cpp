/*
 * Builds the four pages once, in the constructor, and then keeps them in step with the choices,
 * the key bindings and the key labels. A widget that the player changes calls a setter of the
 * choices directly, and the choices' changed signal leads back to showChoices, which refills the
 * widgets with their signals blocked. Binding a key is a small state machine held in m_capturing:
 * startCapture sets it, the event filter on the list of keys hands events to captureKey while it
 * is set, and stopCapture or restoreDefaults clears it.
 */
#include "app/PreferencesWindow.h"

#include "app/ActionMap.h"
#include "app/Choices.h"
#include "app/InputRouter.h"
#include "app/KeyLabels.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each action's words in the list of keys, in the order of the rows that
// every list of keys shows.
struct ActionText
{
    Control control;
    // The source text, only marked for translation: a constant table cannot hold a translated
    // string, so tr() looks it up at each use.
    const char *text;
};

// An action without an entry here gets no row, so it could not be bound in this window, and
// actionName would give an empty string for it.
constexpr ActionText actionTexts[] = {
    {Control::Drive, QT_TRANSLATE_NOOP("PreferencesWindow", "drive")},
    {Control::SteerLeft, QT_TRANSLATE_NOOP("PreferencesWindow", "steer left")},
    {Control::SteerRight, QT_TRANSLATE_NOOP("PreferencesWindow", "steer right")},
    {Control::SlewLeft, QT_TRANSLATE_NOOP("PreferencesWindow", "turn the upper part left")},
    {Control::SlewRight, QT_TRANSLATE_NOOP("PreferencesWindow", "turn the upper part right")},
    {Control::BoomUp, QT_TRANSLATE_NOOP("PreferencesWindow", "boom up")},
    {Control::BoomDown, QT_TRANSLATE_NOOP("PreferencesWindow", "boom down")},
    {Control::JibUp, QT_TRANSLATE_NOOP("PreferencesWindow", "jib up")},
    {Control::JibDown, QT_TRANSLATE_NOOP("PreferencesWindow", "jib down")},
    {Control::Steady, QT_TRANSLATE_NOOP("PreferencesWindow", "crane keys at 1/4 rate")},
    {Control::OverviewCamera, QT_TRANSLATE_NOOP("PreferencesWindow", "overview camera")},
    {Control::FrontCamera, QT_TRANSLATE_NOOP("PreferencesWindow", "front camera")},
    {Control::ChaseCamera, QT_TRANSLATE_NOOP("PreferencesWindow", "chase camera")},
    {Control::OrbitLeft, QT_TRANSLATE_NOOP("PreferencesWindow", "turn the view left")},
    {Control::OrbitRight, QT_TRANSLATE_NOOP("PreferencesWindow", "turn the view right")},
    {Control::OrbitUp, QT_TRANSLATE_NOOP("PreferencesWindow", "turn the view up")},
    {Control::OrbitDown, QT_TRANSLATE_NOOP("PreferencesWindow", "turn the view down")},
    {Control::ZoomIn, QT_TRANSLATE_NOOP("PreferencesWindow", "zoom in")},
    {Control::ZoomOut, QT_TRANSLATE_NOOP("PreferencesWindow", "zoom out")},
    {Control::CameraHome, QT_TRANSLATE_NOOP("PreferencesWindow", "view back")},
    {Control::Guide, QT_TRANSLATE_NOOP("PreferencesWindow", "hook guide")},
    {Control::Help, QT_TRANSLATE_NOOP("PreferencesWindow", "key help")},
    {Control::Pause, QT_TRANSLATE_NOOP("PreferencesWindow", "pause")},
    {Control::Mute, QT_TRANSLATE_NOOP("PreferencesWindow", "sound on / off")},
    {Control::NewYard, QT_TRANSLATE_NOOP("PreferencesWindow", "new yard")},
    {Control::SavePicture, QT_TRANSLATE_NOOP("PreferencesWindow", "save picture")},
    {Control::FullScreen, QT_TRANSLATE_NOOP("PreferencesWindow", "full screen on / off")},
    {Control::LeaveFullScreen, QT_TRANSLATE_NOOP("PreferencesWindow", "leave full screen")},
    {Control::Preferences, QT_TRANSLATE_NOOP("PreferencesWindow", "preferences")},
    {Control::Quit, QT_TRANSLATE_NOOP("PreferencesWindow", "quit")},
};

// How far Page Up and Page Down move the volume.
constexpr int volumeStep = 10;
// Room for the four pages' names and the list of keys without scrolling
// sideways.
constexpr int startWidth = 620;
constexpr int startHeight = 560;
// Column 0 holds the action's words and, under Qt::UserRole, its control.
constexpr int keysColumn = 1;

// Reads back the number that keysPage stored in the row, so a row knows its action whatever its
// position.
Control controlOf(const QTreeWidgetItem &item)
{
    return Control(item.data(0, Qt::UserRole).toInt());
}

// Keys that only make a chord with the next one, or belong to the desktop.
bool isChordKey(int key)
{
    // captureKey swallows these and goes on waiting, so that pressing Ctrl on the way to Ctrl+S
    // does not end the capture. Shift is not among them and can be bound by itself.
    return key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr || key == Qt::Key_Meta
           || key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_unknown || key == 0;
}

} // namespace

PreferencesWindow::PreferencesWindow(Choices &choices, InputRouter &input, KeyLabels &labels, QWidget *parent)
    : QDialog(parent)
    , m_choices(choices)
    , m_input(input)
    , m_labels(labels)
{
    setObjectName(QStringLiteral("preferences"));
    setWindowTitle(tr("Mavle Preferences"));
    m_pages = new QTabWidget(this);
    m_pages->addTab(soundPage(), tr("&Sound"));
    m_pages->addTab(picturePage(), tr("&Picture"));
    m_pages->addTab(keysPage(), tr("&Keys"));
    m_pages->addTab(padPage(), tr("&Game controller"));
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(tr("&Close"), QDialogButtonBox::RejectRole);
    // Push buttons in a dialog are auto-default, so Enter pressed in the list of keys could also
    // close the window.
    close->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
    resize(startWidth, startHeight);

    // The first fill comes after the pages, which create the widgets that it writes into.
    showChoices();
    showKeys();
    // Changes made outside this window arrive here as well, so the pages stay right without being
    // built again.
    connect(&m_choices, &Choices::changed, this, &PreferencesWindow::showChoices);
    connect(&m_input, &InputRouter::actionsChanged, this, &PreferencesWindow::showKeys);
    connect(&m_labels, &KeyLabels::changed, this, &PreferencesWindow::showKeys);
}

QWidget *PreferencesWindow::soundPage()
{
    auto *page = new QWidget;
    m_volume = new QSlider(Qt::Horizontal, page);
    m_volume->setObjectName(QStringLiteral("volume"));
    m_volume->setRange(0, 100);
    m_volume->setPageStep(volumeStep);
    m_volumeValue = new QLabel(page);
    m_muted = new QCheckBox(tr("&Mute the sound"), page);
    m_muted->setObjectName(QStringLiteral("muted"));
    auto *volumeRow = new QHBoxLayout;
    volumeRow->addWidget(m_volume, 1);
    volumeRow->addWidget(m_volumeValue);
    auto *form = new QFormLayout(page);
    auto *volumeLabel = new QLabel(tr("&Volume:"), page);
    // A form row whose field is a layout gets no buddy by itself; without this the label's Alt
    // shortcut would lead nowhere.
    volumeLabel->setBuddy(m_volume);
    form->addRow(volumeLabel, volumeRow);
    form->addRow(m_muted);
    // A slider tracks by default, so the volume follows while the handle is dragged, not only on
    // release.
    connect(m_volume, &QSlider::valueChanged, &m_choices, &Choices::setVolume);
    connect(m_muted, &QCheckBox::toggled, &m_choices, &Choices::setMuted);
    return page;
}

QWidget *PreferencesWindow::picturePage()
{
    auto *page = new QWidget;
    m_shadows = new QCheckBox(tr("Sha&dows"), page);
    m_shadows->setObjectName(QStringLiteral("shadows"));
    m_smoothing = new QCheckBox(tr("Smooth &edges"), page);
    m_smoothing->setObjectName(QStringLiteral("smoothing"));
    m_guide = new QCheckBox(tr("Hook g&uide and the hook's distance"), page);
    m_guide->setObjectName(QStringLiteral("guide"));
    m_help = new QCheckBox(tr("Key &help, also at start"), page);
    m_help->setObjectName(QStringLiteral("help"));
    auto *layout = new QVBoxLayout(page);
    for (QCheckBox *box : {m_shadows, m_smoothing, m_guide, m_help})
        layout->addWidget(box);
    layout->addStretch();
    // toggled is emitted for changes made by code too, which is why showChoices blocks the boxes
    // while it sets them.
    connect(m_shadows, &QCheckBox::toggled, &m_choices, &Choices::setShadows);
    connect(m_smoothing, &QCheckBox::toggled, &m_choices, &Choices::setAntialiasing);
    connect(m_guide, &QCheckBox::toggled, &m_choices, &Choices::setGuide);
    connect(m_help, &QCheckBox::toggled, &m_choices, &Choices::setHelp);
    return page;
}

QWidget *PreferencesWindow::keysPage()
{
    auto *page = new QWidget;
    auto *hint = new QLabel(tr("Click an &action, or choose it and press Enter, then press its new key. "
                               "Esc gives up."),
                            page);
    hint->setWordWrap(true);
    m_keys = new QTreeWidget(page);
    m_keys->setObjectName(QStringLiteral("keys"));
    hint->setBuddy(m_keys);
    m_keys->setColumnCount(2);
    m_keys->setHeaderLabels({tr("Action"), tr("Keys")});
    m_keys->setRootIsDecorated(false);
    m_keys->setUniformRowHeights(true);
    m_keys->setAllColumnsShowFocus(true);
    m_keys->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (const ActionText &action : actionTexts) {
        auto *item = new QTreeWidgetItem(m_keys, {tr(action.text)});
        // What controlOf reads: showKeys and startCapture find the row's action through it.
        item->setData(0, Qt::UserRole, int(action.control));
    }
    // With a current row from the start, Enter has an action to work on before any click.
    m_keys->setCurrentItem(m_keys->topLevelItem(0));
    // The filter sees the list's events before the list does, so a captured key neither moves the
    // current row nor starts a search by typing.
    m_keys->installEventFilter(this);
    m_message = new QLabel(page);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    auto *restore = new QPushButton(tr("&Restore defaults"), page);
    restore->setAutoDefault(false);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(hint);
    layout->addWidget(m_keys, 1);
    layout->addWidget(m_message);
    layout->addWidget(restore, 0, Qt::AlignLeft);
    // One choice can bring both signals, for example a double click. That does no harm, as
    // startCapture then just sets the same action again.
    connect(m_keys, &QTreeWidget::itemClicked, this, &PreferencesWindow::startCapture);
    connect(m_keys, &QTreeWidget::itemActivated, this, &PreferencesWindow::startCapture);
    connect(restore, &QPushButton::clicked, this, &PreferencesWindow::restoreDefaults);
    return page;
}

QWidget *PreferencesWindow::padPage()
{
    auto *page = new QWidget;
    auto *hint = new QLabel(tr("A game controller plugged in works at once, laid out like this:"), page);
    hint->setWordWrap(true);
    auto *list = new QTreeWidget(page);
    list->setColumnCount(2);
    list->setHeaderLabels({tr("Controller"), tr("Action")});
    list->setRootIsDecorated(false);
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Filled once and never refreshed: the rows come from a fixed table that the player cannot
    // change here.
    for (const PadRow &row : padRows)
        new QTreeWidgetItem(list, {controlText(row.parts), controlText(row.action)});
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(hint);
    layout->addWidget(list, 1);
    return page;
}

QString PreferencesWindow::actionName(Control control)
{
    for (const ActionText &action : actionTexts) {
        if (action.control == control)
            return tr(action.text);
    }
    return {};
}

QString PreferencesWindow::message() const
{
    return m_message->text();
}

void PreferencesWindow::showChoices()
{
    const Options &now = m_choices.now();
    // Otherwise setValue would emit valueChanged and send the value back into the choices from
    // within their own changed signal.
    const QSignalBlocker volume(m_volume);
    m_volume->setValue(now.volume);
    // The slider is not connected to this label, so the number is brought up to date only here.
    m_volumeValue->setText(QString::number(now.volume));
    const std::pair<QCheckBox *, bool> boxes[] = {{m_muted, now.muted},
                                                  {m_shadows, now.shadows},
                                                  {m_smoothing, now.antialiasing},
                                                  {m_guide, now.guide},
                                                  {m_help, now.help}};
    for (const auto &[box, checked] : boxes) {
        // Lives for one turn of the loop, so the box can signal again as soon as it is set.
        const QSignalBlocker blocked(box);
        box->setChecked(checked);
    }
}

void PreferencesWindow::showKeys()
{
    const ActionMap::PlaceLabels labels = m_labels.labels();
    for (int i = 0; i < m_keys->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_keys->topLevelItem(i);
        const Control control = controlOf(*item);
        QStringList names;
        for (const ActionMap::Key &key : m_input.actions().keysOf(control)) {
            // Aliases are left out, so a row may show fewer keys than its action has.
            if (!key.alias)
                names << ActionMap::nameOf(key, labels);
        }
        // An empty optional equals no control, so outside a capture every row shows its keys.
        item->setText(keysColumn, m_capturing == control ? tr("Press a key…") : names.join(QStringLiteral(" / ")));
    }
}

void PreferencesWindow::startCapture(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // Choosing another action while one is waiting just moves the capture to it; the first keeps
    // its keys.
    m_capturing = controlOf(*item);
    // Only the list's events pass through the filter, so the list must hold the focus to receive
    // the new key.
    m_keys->setFocus();
    m_message->setText(tr("Press the new key for “%1”; Esc gives up.").arg(actionName(*m_capturing)));
    showKeys();
}

// Callers build the message before the call, while m_capturing still names the action; after the
// reset it must not be dereferenced.
void PreferencesWindow::stopCapture(const QString &message)
{
    m_capturing.reset();
    m_message->setText(message);
    showKeys();
}

bool PreferencesWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_keys && m_capturing && captureKey(*event))
        return true;
    return QDialog::eventFilter(watched, event);
}

// While an action waits for its key, every key goes to it: none is a
// shortcut of the window, none moves the focus.
bool PreferencesWindow::captureKey(QEvent &event)
{
    switch (event.type()) {
    // Accepting the override makes Qt deliver the key as an ordinary KeyPress instead of setting
    // off a shortcut, and that press is then handled below.
    case QEvent::ShortcutOverride:
        event.accept();
        return true;
    // This also takes the release of the Enter that started the capture.
    case QEvent::KeyRelease:
        return true;
    // A click into another widget or a change to another window ends the wait without a message.
    // Returning false lets the list handle its loss of focus as usual.
    case QEvent::FocusOut:
        stopCapture({});
        return false;
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    const auto &key = static_cast<const QKeyEvent &>(event);
    // Ctrl and Shift are not counted here: bindKey decides what becomes of them.
    const bool chord = (key.modifiers() & (Qt::AltModifier | Qt::MetaModifier)) != Qt::NoModifier;
    // Swallowed, and the capture goes on. The check for repeats matters when Enter started the
    // capture and is still held down: its repeats would otherwise be taken as the new key.
    if (key.isAutoRepeat() || isChordKey(key.key()) || chord)
        return true;
    // Only Esc without modifiers gives up; Ctrl+Esc, for one, goes on to bindKey like other keys.
    if (key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier)
        stopCapture(tr("“%1” keeps its keys.").arg(actionName(*m_capturing)));
    else
        bindKey(key);
    return true;
}

// The key as the action will read it: by its place, or by what it types
// with Ctrl or without; refused where a key event of it would already reach
// another action.
void PreferencesWindow::bindKey(const QKeyEvent &event)
{
    // Copied, because stopCapture clears m_capturing before the last use below.
    const Control control = *m_capturing;
    const bool byPlace = goesByPlace(control);
    // Ctrl counts only for an action that goes by what is typed. Pressing Ctrl+W binds Ctrl+W to
    // such an action, but to one that goes by place it binds just the place of W.
    const bool ctrl = !byPlace && event.modifiers().testFlag(Qt::ControlModifier);
    const ActionMap::Key key{event.key(), ctrl, byPlace ? KeyPlace(event.nativeScanCode()) : keyplace::none};
    // The press rebuilt with only the modifiers that the binding keeps, so that the router is
    // asked about the key as it would be bound: Shift+K is looked up as K.
    const QKeyEvent asBound(QEvent::KeyPress, event.key(), ctrl ? Qt::ControlModifier : Qt::NoModifier,
                            event.nativeScanCode(), event.nativeVirtualKey(), event.nativeModifiers());
    const QString name = ActionMap::nameOf(key, m_labels.labels());
    const std::optional<Control> taken = m_input.actionFor(asBound);
    // A key that already reaches this same action is no conflict and is bound again.
    if (taken && *taken != control) {
        stopCapture(tr("%1 is already the key of “%2”: “%3” keeps its keys.")
                        .arg(name, actionName(*taken), actionName(control)));
        return;
    }
    // The capture ends before the bind, so that when actionsChanged calls showKeys the row no
    // longer counts as waiting and shows its new key.
    stopCapture(tr("“%1” is now on %2.").arg(actionName(control), name));
    m_input.bind(control, {key});
}

// A waiting capture is dropped first, so that a refresh set off by the restore draws no row as
// waiting.
void PreferencesWindow::restoreDefaults()
{
    m_capturing.reset();
    m_input.restoreDefaults();
    m_message->setText(tr("Every action has its keys from the start again."));
}
