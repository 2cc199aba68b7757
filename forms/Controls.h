#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

// A push button that Enter presses while it has the focus, in every widget style, as Space does.
// It is no dialog's default button.
class TButton : public QPushButton
{
    Q_OBJECT

  public:
    // Builds the button as QPushButton's constructors do.
    using QPushButton::QPushButton;

  protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A single-line edit that takes text which arrives whole or not at all: a paste (keys, context
// menu, middle button) or a drop that would not fit in maxLength() is refused with a beep and a
// short flash of the field in the highlight colour, the field unchanged, where the line edit would
// cut it; the flash shows the refusal where no bell sounds (Qt has none on Wayland). Typing is the
// line edit's own. Its context menu names only keys that reach the field in a window whose key
// preview filters typing: for each action the binding with the fewest modifiers among those that
// type nothing (Shift+Ins to paste), on every Qt version.
class TEdit : public QLineEdit
{
    Q_OBJECT

  public:
    // An empty field in parent, with QLineEdit's defaults until the stored form sets its own.
    explicit TEdit(QWidget *parent = nullptr);

    // Returns whether inserted fits: the text with inserted in place of the selection (or at the
    // cursor when replacesSelection is false), counted in UTF-16 units as maxLength() is.
    bool fits(const QString &inserted, bool replacesSelection = true) const;

  signals:
    // Emitted for each paste or drop refused, after the beep.
    void insertRefused();

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

  private:
    void pasteWhole();
    void refuse();

    QTimer flash_;
};
