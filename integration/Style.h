#pragma once

#include <QIcon>
#include <QProxyStyle>

#include <map>
#include <utility>

// The application's style: the platform's own (or the one chosen with -style), except that each
// standard icon is made once per device pixel ratio and then handed out again. Qt caches an icon's
// images for drawing under keys made from the images themselves, and a style makes new images for
// each call: for every message box's OK button (Qt 6.4 and 6.8) and its critical icon (Qt 6.8),
// which would fill the pixmap cache box after box up to its 10 MiB cap.
class TStyle : public QProxyStyle
{
    Q_OBJECT

  public:
    // Returns the base style's icon for which, the same one for every call with no option and
    // the same device pixel ratio of widget (or of the application, when widget is null).
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

  private:
    mutable std::map<std::pair<int, qreal>, QIcon> icons_;
};
