#include "integration/Style.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QWidget>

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
    // The line edit draws its panel, and the panel its frame: the focus once, on the panel.
    if (element == PE_PanelLineEdit && (option->state & State_HasFocus) &&
        !showsLineEditFocus(fitted, painter->device()->devicePixelRatio())) {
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
bool TStyle::showsLineEditFocus(const QStyleOptionFrame &option, qreal ratio) const
{
    auto [at, added] =
        showsFocus_.try_emplace({{option.rect.width(), option.rect.height()}, ratio}, true);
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
    at->second = draw(true) != draw(false);
    return at->second;
}

// The meta-object code, compiled here rather than in a unit of its own.
#include "moc_Style.cpp"
