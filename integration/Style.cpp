#include "integration/Style.h"

#include <QGuiApplication>
#include <QWidget>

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

// The meta-object code, compiled here rather than in a unit of its own.
#include "moc_Style.cpp"
