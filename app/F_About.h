#pragma once
// The About dialog.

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
    void reject() override {}
};

extern TForm_About *Form_About;
