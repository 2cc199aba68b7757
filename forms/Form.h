#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QWidget>

class KeyPreview;

// Returns where a window of outer bounds designed should go inside available: at its designed
// place when it fits, otherwise moved just enough to lie inside (to the top-left when larger).
QPoint placeInside(const QRect &designed, const QRect &available);

// A top-level window laid out by a stored form. Its stored properties say:
//   outerBounds (QRect): position and size of the framed window as seen; the client area is sized
//     once the window manager's frame is known, and the window is kept inside the screen. Where no
//     frame is reported (none drawn, or one drawn by a compositor that does not tell), the client
//     area keeps the outer size. Under an X window manager that reports the frame only once the
//     window is mapped, the window is mapped fitted to the frame it was given last time, if any.
//   pixelsPerInch (int): the resolution the form was designed at; its fonts' point sizes are
//     turned into pixel sizes at that resolution, so that text keeps its designed height.
//   keyPreview (bool): every typed character goes to keyPreview()'s keyPress signal first.
// A child label whose autoSize property is true grows to fit its text, as metrics differ between
// the fonts it was designed with and those at hand; it never shrinks below its stored size.
// While a modal window blocks it, the window refuses every request to close, on every platform.
// Its controls show their focus in every style however it came to them, a click included.
// Assistive technologies see it as a window (an AT-SPI frame) named by its title.
class TForm : public QWidget
{
    Q_OBJECT

  public:
    // An empty window with no stored properties applied; a form derived from it loads its layout
    // and then calls formLoaded().
    explicit TForm(QWidget *parent = nullptr);

    // Returns the window's key preview, or nullptr until a form with keyPreview true is loaded.
    KeyPreview *keyPreview() const { return keyPreview_; }

    // Shows or hides the window; shown, it fits the frame at once where the frame is known then.
    void setVisible(bool visible) override;

  protected:
    // Applies the stored properties; call once after the stored form has been loaded.
    void formLoaded();

    bool event(QEvent *event) override;

  private:
    QRect placedOuterBounds() const;
    void checkFrame();
    void watchFrame();
    void fitToFrame(const QMargins &frame);
    void guessFrame();
    void placeInFrame(const QMargins &frame);

    KeyPreview *keyPreview_ = nullptr;
    QRect outerBounds_;
    bool frameSettled_ = false;
    bool frameFitted_ = false;
    QMargins guessedFrame_;
    bool checkQueued_ = false;
    bool frameWatched_ = false;
};
