#pragma once

#include "app/Options.h"

#include <QMainWindow>
#include <memory>

class GLWidget;
class QGridLayout;

// The one window: its whole client area is the OpenGL view.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    GLWidget *view() const;

    // The player's choices as the window and the view show them now.
    Options choices() const;
    // Shows the help, the guide and full screen as the choices say.
    void apply(const Options &choices);

signals:
    // The player changed one of the choices.
    void choicesChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Non-owning: the widgets belong to the window through Qt's parent links.
    struct Form
    {
        QWidget *centralWidget = nullptr;
        QGridLayout *gridLayout = nullptr;
        GLWidget *widget = nullptr;
    };

    void setUpForm();

    std::unique_ptr<Form> m_form;
};
