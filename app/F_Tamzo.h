#pragma once
// The countdown strip: a borderless black window showing the seconds left.

#include "WindowDrag.h"

#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui
{
class TForm_Tamzo;
}

class TForm_Tamzo : public QWidget
{
    Q_OBJECT
public:
    explicit TForm_Tamzo(QWidget *parent = nullptr);
    ~TForm_Tamzo() override;

    void FormCreate();
    void FormDestroy();
    void Timer1Timer();
    void ZeDigiClick();
    void Img_PienennysClick();
    void Img_SuljeClick();
    void SetStayOnTop(bool on);

    bool stayOnTop() const;
    void setVisible(bool visible) override;

    std::unique_ptr<Ui::TForm_Tamzo> ui;
    QTimer Timer1;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TWindowDrag m_drag;
};

extern TForm_Tamzo *Form_Tamzo;
