#include "integration/Style.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>

namespace
{

// Returns option as it reaches the base style for a line edit's frame: with the metrics of a
// font that leaves room for any frame. Breeze leaves out the frame of a field lower than its
// text's height and twice the frame's width (6 px); the field's text fits it all the same.
QStyleOptionFrame roomForFrame(const QStyleOptionFrame &option)
{
    QStyleOptionFrame fitted(option);
    QFont tiny;
    tiny.setPixelSize(1);
    fitted.fontMetrics = QFontMetrics(tiny);
    return fitted;
}

// Returns whether image, a line edit as drawn, has on each of its sides a line along the middle
// half within its outer 3 pixels: drawn in other colours than its centre.
bool drawsSides(const QImage &image)
{
    const int width = image.width();
    const int height = image.height();
    const int band = std::max(1, int(3 * image.devicePixelRatio()));
    const QRgb inside = image.pixel(width / 2, height / 2);
    // A point of a side (top, bottom, left, right), at a place along it and a depth into it.
    const auto point = [&](int side, int along, int depth) {
        switch (side) {
        case 0:
            return QPoint(along, depth);
        case 1:
            return QPoint(along, height - 1 - depth);
        case 2:
            return QPoint(depth, along);
        default:
            return QPoint(width - 1 - depth, along);
        }
    };
    for (int side = 0; side < 4; ++side) {
        const int length = side < 2 ? width : height;
        int places = 0;
        int lined = 0;
        for (int along = length / 4; along < length - length / 4; ++along, ++places)
            for (int depth = 0; depth < band; ++depth)
                if (image.pixel(point(side, along, depth)) != inside) {
                    ++lined;
                    break;
                }
        if (2 * lined < places)
            return false;
    }
    return true;
}

} // namespace

TStyle::TStyle(QStyle *base) : QProxyStyle(base) {}

QIcon TStyle::standardIcon(StandardPixmap which, const QStyleOption *option,
                           const QWidget *widget) const
{
    if (option != nullptr)
        return QProxyStyle::standardIcon(which, option, widget);
    const qreal ratio =
        widget != nullptr ? widget->devicePixelRatio() : qGuiApp->devicePixelRatio();
    auto [at, added] = icons_.try_emplace({int(which), ratio});
    if (added)
        at->second = QProxyStyle::standardIcon(which, nullptr, widget);
    return at->second;
}

void TStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    if ((element != PE_PanelLineEdit && element != PE_FrameLineEdit) || frame == nullptr ||
        frame->lineWidth <= 0) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QStyleOptionFrame fitted = roomForFrame(*frame);
    QProxyStyle::drawPrimitive(element, &fitted, painter, widget);
    // The line edit draws its panel, and the panel its frame: the frame's mending and the focus
    // once, on the panel.
    if (element != PE_PanelLineEdit)
        return;
    const bool focused = option->state & State_HasFocus;
    const LineEditLook &look = lineEditLook(fitted, painter->device()->devicePixelRatio());
    if (!look.drawsSides) {
        // Over the style's own outer pixel: a frame drawn in part shows whole.
        QPainterPath ring;
        ring.addRect(option->rect);
        ring.addRect(option->rect.adjusted(1, 1, -1, -1));
        painter->fillPath(ring,
                          option->palette.color(focused ? QPalette::Highlight : QPalette::Mid));
    } else if (focused && !look.showsFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*option);
        const int inset = frame->lineWidth;
        focus.rect = option->rect.adjusted(inset, inset, -inset, -inset);
        focus.backgroundColor = option->palette.color(QPalette::Base);
        QProxyStyle::drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }
}

// Draws the panel focused and unfocused, once for each size, with no widget so that no
// animation of the style's is in the way.
const TStyle::LineEditLook &TStyle::lineEditLook(const QStyleOptionFrame &option, qreal ratio) const
{
    auto [at, added] =
        lineEditLooks_.try_emplace({{option.rect.width(), option.rect.height()}, ratio});
    if (!added)
        return at->second;
    const auto draw = [&](bool focused) {
        QImage image(option.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QStyleOptionFrame panel(option);
        panel.rect = QRect(QPoint(0, 0), option.rect.size());
        panel.state.setFlag(State_HasFocus, focused);
        QPainter painter(&image);
        QProxyStyle::drawPrimitive(PE_PanelLineEdit, &panel, &painter, nullptr);
        painter.end();
        return image;
    };
    const QImage unfocused = draw(false);
    at->second = {draw(true) != unfocused, drawsSides(unfocused)};
    return at->second;
}

// The meta-object code, compiled here rather than in a unit of its own.
#include "moc_Style.cpp"
