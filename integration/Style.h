#pragma once

#include <QIcon>
#include <QProxyStyle>
#include <QStyleOptionFrame>

#include <map>
#include <utility>

// The application's style: the platform's own (or the one chosen with -style, or base), except
// that
// - each standard icon is made once per device pixel ratio and then handed out again. Qt caches
//   an icon's images for drawing under keys made from the images themselves, and a style makes
//   new images for each call: for every message box's OK button (Qt 6.4 and 6.8) and its critical
//   icon (Qt 6.8), which would fill the pixmap cache box after box up to its 10 MiB cap;
// - a line edit with a frame always shows its frame and its focus. The stored layout's fields
//   are smaller than some styles want: Breeze then leaves the frame out, and with it the edge
//   and the focus ring; they are told that the text fits. Where the style shows no focus on a
//   line edit at all (the classic Windows style), its focus rectangle is drawn inside the frame.
//   Where it leaves the sides of the frame out (the Windows Vista style under Wine 10, whose
//   theme engine gives the border's sides no alpha, and the style takes them for transparent),
//   the frame is drawn as a line of the palette's, its highlight with the focus.
class TStyle : public QProxyStyle
{
    Q_OBJECT

  public:
    // A style on base, which it takes; on the application's default style when base is null.
    explicit TStyle(QStyle *base = nullptr);

    // Returns the base style's icon for which, the same one for every call with no option and
    // the same device pixel ratio of widget (or of the application, when widget is null).
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    // Draws element as the base style does, a line edit's frame always shown with its focus.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

  private:
    // How the base style draws a line edit of a size: whether focused otherwise than unfocused,
    // and whether with all four sides of its frame.
    struct LineEditLook {
        bool showsFocus = true;
        bool drawsSides = true;
    };
    const LineEditLook &lineEditLook(const QStyleOptionFrame &option, qreal ratio) const;

    mutable std::map<std::pair<int, qreal>, QIcon> icons_;
    mutable std::map<std::pair<std::pair<int, int>, qreal>, LineEditLook> lineEditLooks_;
};
