#pragma once

#include "scene/InputTable.h"

#include <QDialog>

#include <optional>

class Choices;
class InputRouter;
class KeyLabels;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QSlider;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The player's preferences in one window: the sound (volume and mute), the
// picture (shadows, smoothing, the hook guide, the key help), the keys of
// every action of the input table, and the game controller's layout. Every
// change applies at once, through the choices and the input router, whose
// listeners save it with the other settings.
//
// A key is bound by clicking its action (or choosing it and pressing Enter)
// and then pressing the key: an action held by its place takes the key's
// place, any other what the key types, with Ctrl or without. A key that
// already reaches another action is refused with a message that names it;
// Esc gives up the capture. Outside a capture, Esc closes the window.
class PreferencesWindow : public QDialog
{
    Q_OBJECT

public:
    // The choices, the router and the labels must outlive the window.
    PreferencesWindow(Choices &choices, InputRouter &input, KeyLabels &labels, QWidget *parent = nullptr);

    // The action waiting for its key, if any.
    std::optional<Control> capturing() const { return m_capturing; }
    // What the keys' page last said: a key bound, or refused and why.
    QString message() const;
    // The action's words in the list of keys.
    static QString actionName(Control control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *soundPage();
    QWidget *picturePage();
    QWidget *keysPage();
    QWidget *padPage();
    // The widgets as the choices and the bindings stand.
    void showChoices();
    void showKeys();
    void startCapture(QTreeWidgetItem *item);
    void stopCapture(const QString &message);
    bool captureKey(QEvent &event);
    void bindKey(const QKeyEvent &event);
    void restoreDefaults();

    Choices &m_choices;
    InputRouter &m_input;
    KeyLabels &m_labels;
    // Non-owning: the widgets belong to the window through Qt's parent links.
    QTabWidget *m_pages = nullptr;
    QSlider *m_volume = nullptr;
    QLabel *m_volumeValue = nullptr;
    QCheckBox *m_muted = nullptr;
    QCheckBox *m_shadows = nullptr;
    QCheckBox *m_smoothing = nullptr;
    QCheckBox *m_guide = nullptr;
    QCheckBox *m_help = nullptr;
    QTreeWidget *m_keys = nullptr;
    QLabel *m_message = nullptr;
    std::optional<Control> m_capturing;
};
