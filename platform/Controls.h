#pragma once

#include <QPushButton>

// A push button that Enter presses while it has the focus, in every widget style, as Space does.
// It is no dialog's default button.
class TButton : public QPushButton
{
    Q_OBJECT

  public:
    using QPushButton::QPushButton;

  protected:
    void keyPressEvent(QKeyEvent *event) override;
};
