#pragma once

#include <QObject>

#include <optional>

class QInputMethodEvent;
class QKeyEvent;
class QWidget;

// Returns the 8-bit character a key press types, as a classic desktop toolkit derives it:
// Ctrl+letter gives its control code (Ctrl+A 1 ... Ctrl+Z 26) whatever text the event carries,
// Backspace 8 (Ctrl+Backspace 127), Tab 9, Enter 13 (Ctrl+Enter 10), Escape 27; otherwise the
// event's first character, as Latin-1 or '?' beyond it. Keys that type nothing give nullopt.
std::optional<char> typedCharacter(const QKeyEvent &event);

// Shows every character typed into a window to that window's key-press handler before the
// focused control sees it. The handler may change the character; setting it to '\0' discards it,
// so it reaches no control. Tab, and Enter or Space on a button, still navigate or press.
// Input-method commits are judged one character at a time, against the text as it then stands.
class KeyPreview : public QObject
{
    Q_OBJECT

  public:
    // Watches the keyboard input of window, which must outlive this object.
    explicit KeyPreview(QWidget *window);
    // Stops watching: no key is shown to the handler from then on.
    ~KeyPreview() override;

  signals:
    // Emitted for each typed character; connect it directly, since key is in/out.
    void keyPress(QObject *sender, char &key);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    bool isFirstReceiver(QObject *watched) const;
    bool filterKey(QObject *receiver, QKeyEvent *event);
    bool filterInputMethod(QObject *receiver, QInputMethodEvent *event);

    QWidget *window_;
    bool delivering_ = false;
};
