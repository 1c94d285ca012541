#include "F_About.h"

#include "FontHeight.h"
#include "ScaleFormFonts.h"
#include "ui_F_About.h"

TForm_About *Form_About = nullptr;

TForm_About::TForm_About(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(new Ui::TForm_About)
{
    Form_About = this;
    ui->setupUi(this);
    setFixedSize(205, 220);
    setFontFace(this, QStringLiteral("Arial"), -12);
    connect(ui->Btn_Ok, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
}

TForm_About::~TForm_About() = default;

void TForm_About::FormCreate()
{
    ScaleFormFonts(this);
}
