#include "integration/ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#if defined(CUBEROOT_HAVE_XCB) && !QT_CONFIG(xcb)
#undef CUBEROOT_HAVE_XCB
#endif
#ifdef CUBEROOT_HAVE_XCB
#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#endif

namespace
{

// Returns whether window is the dialog's own or one that stands on it (a menu, a tooltip).
bool belongsTo(const QWindow *window, const QWindow *dialog)
{
    for (const QWindow *w = window; w != nullptr; w = w->transientParent())
        if (w == dialog)
            return true;
    return false;
}

// Returns whether the compositor has the keyboard on a window that dialog blocks. Qt's focus window
// may say otherwise: Qt's Wayland plugin reports a change of the active window only once the
// compositor has answered a round trip, and drops it when the window it names is still Qt's focus
// window. When the keyboard leaves the dialog for a blocked window before Qt has made the dialog
// its focus window, that report is dropped and Qt then makes the dialog active. Where Qt has not
// made a widget's window active, QWidget::isActiveWindow() asks the platform, which follows the
// compositor's keyboard.
bool blockedHasKeyboard(const QDialog &dialog)
{
    const QWindow *box = dialog.windowHandle();
    if (QWindow *focus = QGuiApplication::focusWindow(); focus != nullptr && !belongsTo(focus, box))
        return true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [box](const QWidget *w) {
        return w->isVisible() && !belongsTo(w->windowHandle(), box) && w->isActiveWindow();
    });
}

#ifdef CUBEROOT_HAVE_XCB

// The start of an X Input 2 device event (xcb_input_button_press_event_t), up to its window.
struct XiDeviceEvent {
    std::uint8_t responseType;
    std::uint8_t extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t eventType;
    std::uint16_t deviceId;
    xcb_timestamp_t time;
    std::uint32_t detail;
    xcb_window_t root;
    xcb_window_t event;
};
static_assert(offsetof(XiDeviceEvent, event) == 24);
constexpr std::uint16_t kXiButtonPress = 4;

// Returns the major opcode of the X Input extension on c, or 0 where it has none.
std::uint8_t xinputOpcode(xcb_connection_t *c)
{
    static const std::uint8_t opcode = [c] {
        const char name[] = "XInputExtension";
        const std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
            xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr),
            &std::free);
        return reply && reply->present ? reply->major_opcode : std::uint8_t{0};
    }();
    return opcode;
}

// While a dialog is open on X, keeps from Qt every press of a pointer button on a window the
// dialog blocks. Qt takes no click there, yet hands that window the X input focus itself (the
// dialog being its transient) and asks the window manager to activate the dialog instead. Closed
// before the manager has done so (OK right after the click), the dialog leaves the focus on a
// window that Qt never activated and that the manager holds active already (KWin 5.27): no
// FocusIn comes, and the keys reach no window of the program until the next click.
class BlockedPresses : public QAbstractNativeEventFilter
{
  public:
    explicit BlockedPresses(const QDialog &dialog) : dialog_(dialog)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~BlockedPresses() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    BlockedPresses(const BlockedPresses &) = delete;
    BlockedPresses &operator=(const BlockedPresses &) = delete;

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        xcb_window_t pressed = XCB_WINDOW_NONE;
        switch (event->response_type & 0x7f) {
        case XCB_BUTTON_PRESS:
            pressed = reinterpret_cast<const xcb_button_press_event_t *>(event)->event;
            break;
        case XCB_GE_GENERIC: {
            const auto *xi = static_cast<const XiDeviceEvent *>(message);
            auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            if (xi->eventType == kXiButtonPress && x11 != nullptr &&
                xi->extension == xinputOpcode(x11->connection()))
                pressed = xi->event;
            break;
        }
        default:
            break;
        }
        return pressed != XCB_WINDOW_NONE && blocks(pressed);
    }

  private:
    // Returns whether the dialog blocks the window of Qt's whose X window is id.
    bool blocks(xcb_window_t id) const
    {
        for (QWindow *window : QGuiApplication::allWindows()) {
            if (window->handle() == nullptr || window->winId() != id)
                continue;
            while (window->parent() != nullptr)
                window = window->parent();
            return dialog_.isVisible() && !belongsTo(window, dialog_.windowHandle());
        }
        return false;
    }

    const QDialog &dialog_;
};

#endif

} // namespace

int execModal(QDialog &dialog)
{
    dialog.setWindowModality(Qt::ApplicationModal);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // A platform theme may show a message box of its own in place of this one (Plasma's, from
    // 6.7 on with Qt 6.11): another window, with none of this one's text, icon or buttons.
    if (auto *box = qobject_cast<QMessageBox *>(&dialog))
        box->setOption(QMessageBox::Option::DontUseNativeDialog);
#endif
#ifdef CUBEROOT_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const BlockedPresses presses(dialog);
        return dialog.exec();
    }
#endif
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return dialog.exec();

    // Hiding a dialog ends its exec(): this loop runs until the dialog is done instead.
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    // Shown anew and not yet given the keyboard: Qt's reports of the keyboard's move away from the
    // dialog may still come, and showing it anew once more then takes down a window whose first
    // frame is in flight, which Qt 6.4 may abort on.
    bool awaitingKeyboard = false;
    const auto showAnew = [&dialog, &awaitingKeyboard] {
        if (dialog.isVisible() && !awaitingKeyboard && blockedHasKeyboard(dialog)) {
            awaitingKeyboard = true;
            dialog.hide();
            dialog.show();
        }
    };
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &dialog,
                     [&dialog, &awaitingKeyboard, showAnew](QWindow *w) {
                         if (w == nullptr || belongsTo(w, dialog.windowHandle()))
                             awaitingKeyboard = false;
                         // Once the focus change has been handled; by then the dialog may be gone.
                         if (w != nullptr)
                             QTimer::singleShot(0, &dialog, showAnew);
                     });
    dialog.show();
    loop.exec(QEventLoop::DialogExec);
    return dialog.result();
}
