#pragma once
// The About dialog: the icon, the outlined product name, version, authors, terms and
// addresses on the speckle background. Shown modally from the settings dialog; closes
// through OK alone.

#include <QDialog>
#include <memory>

namespace Ui
{
class TForm_About;
}

class TForm_About : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_About(QWidget *parent = nullptr);
    ~TForm_About() override;

    void FormCreate();
    void FormDestroy() {}

    std::unique_ptr<Ui::TForm_About> ui;

public slots:
    // No cancel: Esc and the window manager's close leave the dialog open.
    void reject() override {}

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void centreOnScreen();

    bool m_placed = false;
    // Placed before the window manager framed the window: centre again once the
    // frame is known.
    bool m_awaitingFrame = false;
};

extern TForm_About *Form_About;
