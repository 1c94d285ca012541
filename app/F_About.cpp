#include "F_About.h"

#include "FontHeight.h"
#include "ScaleFormFonts.h"
#include "Version.h"
#include "WindowPlace.h"
#include "ui_F_About.h"

#include <QWindow>

TForm_About *Form_About = nullptr;

TForm_About::TForm_About(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(new Ui::TForm_About())
{
    Form_About = this;
    ui->setupUi(this);
    // The build's version, so the dialog cannot tell another than the program. Like the
    // dialog's other texts it stays as it is in every language: not for translators.
    ui->Label1->setText(QStringLiteral("Version %1").arg(QStringLiteral(TAMZO_VERSION)));
    setFixedSize(size()); // the layout's
    setFontFace(this, QStringLiteral("Arial"), -12);

    const QString arial = QStringLiteral("Arial");
    setFontFace(ui->ZeGradLabel1, arial, -43, true);
    for (QLabel *label : {ui->Label1, ui->Label2})
        setFontFace(label, arial, -12, true);
    // The addresses size themselves to their text (AutoSize), in this font and in any
    // the font scaling gives them later; the lines above keep their boxes.
    for (QLabel *label :
         std::initializer_list<QLabel *>{ui->Label3, ui->Label4, ui->Label5, ui->Label6})
        setFontFace(label, arial, -13, true);

    connect(ui->Btn_Ok, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
}

TForm_About::~TForm_About()
{
    if (Form_About == this)
        Form_About = nullptr;
}

void TForm_About::FormCreate()
{
    ScaleFormFonts(this);
}

void TForm_About::centreOnScreen()
{
    // The whole window, frame included, is centred. Until the window manager has
    // framed the dialog its frame is unknown; the settings dialog beneath it has the
    // same kind of frame and stands in for it, so the dialog seldom has to jump.
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && parentWidget() && parentWidget()->window()->windowHandle())
        frame = parentWidget()->window()->windowHandle()->frameMargins();
    const QRect screen = primaryScreenGeometry();
    const QSize outer = size().grownBy(frame);
    const QPoint corner(qMax(0, (screen.width() - outer.width()) / 2),
                        qMax(0, (screen.height() - outer.height()) / 2));
    // The client area's geometry, so the frame's guess is not taken for a position.
    setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), size()));
}

void TForm_About::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first showing places the dialog; later ones keep where it was left.
    if (m_placed)
        return;
    m_placed = true;
    centreOnScreen();
    m_awaitingFrame = true;
    windowHandle()->installEventFilter(this);
}

bool TForm_About::eventFilter(QObject *watched, QEvent *event)
{
    // A window is mapped, and so exposed, only once the window manager has framed it:
    // from here on the frame is known, and nobody can have moved the dialog yet.
    if (m_awaitingFrame && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        m_awaitingFrame = false;
        if (!windowHandle()->frameMargins().isNull())
            centreOnScreen();
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_About::hideEvent(QHideEvent *event)
{
    m_awaitingFrame = false;
    QDialog::hideEvent(event);
}

void TForm_About::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The texture is the background of the whole client area.
    ui->ZeTexture1->setGeometry(rect());
}
