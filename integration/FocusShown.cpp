#include "integration/FocusShown.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace
{

// Tells its window, after Qt has forgotten it, that the keyboard moved the focus.
class FocusShown : public QObject
{
  public:
    explicit FocusShown(QWidget &window) : QObject(&window), window_(window)
    {
        window.installEventFilter(this);
        // Qt clears the attribute before it hands the focus on, and tells of the change after.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (now != nullptr && now->window() == &window_)
                keep();
        });
        keep();
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &window_ && event->type() == QEvent::WindowActivate)
            keep();
        return false;
    }

  private:
    void keep() { window_.setAttribute(Qt::WA_KeyboardFocusChange); }

    QWidget &window_;
};

} // namespace

void showFocusAlways(QWidget &window)
{
    new FocusShown(window);
}
