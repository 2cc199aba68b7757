#pragma once

#include <QIcon>
#include <QProxyStyle>

#include <map>
#include <utility>

// The application's style: the platform's own (or the one chosen with -style), except that each
// standard icon is made once per device pixel ratio and then handed out again. A style makes a new
// icon with new images for each call, and Qt caches an icon's images for drawing under keys made
// from the images themselves, so every message box and button would add its images to the pixmap
// cache again.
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
