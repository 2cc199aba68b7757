#include "integration/Announcement.h"

#include <QAccessible>
#include <QWidget>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)

void requestAnnouncement(QWidget *window, const QString &text)
{
    if (window == nullptr || !QAccessible::isActive())
        return;
    QAccessibleAnnouncementEvent event(window, text);
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&event);
}

#else

#include <QAccessibleWidget>

namespace
{

// An empty child that screen readers see as a notification named by the text it carries.
class Notice : public QWidget
{
  public:
    explicit Notice(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
        hide();
    }
};

QAccessibleInterface *noticeAccessible(const QString &className, QObject *object)
{
    // Without a meta-object of its own a Notice is asked for by the name of QWidget's.
    if (className == QLatin1String("QWidget"))
        if (auto *notice = dynamic_cast<Notice *>(object))
            return new QAccessibleWidget(notice, QAccessible::Notification);
    return nullptr;
}

} // namespace

void requestAnnouncement(QWidget *window, const QString &text)
{
    if (window == nullptr || !QAccessible::isActive())
        return;
    static const bool factoryInstalled = (QAccessible::installFactory(noticeAccessible), true);
    (void)factoryInstalled;

    // Notice has no meta-object of its own, so findChild would take any widget for one.
    Notice *notice = nullptr;
    for (QObject *child : window->children())
        if ((notice = dynamic_cast<Notice *>(child)) != nullptr)
            break;
    if (notice == nullptr)
        notice = new Notice(window);
    notice->setAccessibleName(text);
    // Showing a widget tells the screen reader it appeared; one already shown is told again.
    if (notice->isHidden()) {
        notice->show();
    } else {
        QAccessibleEvent shown(notice, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

#endif
