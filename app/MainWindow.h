#pragma once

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
