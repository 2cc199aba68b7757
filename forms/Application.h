#pragma once

#include "forms/MessageText.h"

#include <QApplication>
#include <QString>

#include <exception>
#include <optional>
#include <string_view>
#include <utility>

class QObject;

// The application object: knows the program's title and shows errors that event handlers raise.
class TApplication : public QApplication
{
    Q_OBJECT

  public:
    // Starts the toolkit. With no platform chosen (QT_QPA_PLATFORM, -platform) and no display to
    // reach through DISPLAY or WAYLAND_DISPLAY (X11 and Wayland systems), says so in one line on
    // stderr and exits with status 1; a display lost later ends the program in the same way, on
    // any platform.
    TApplication(int &argc, char **argv);

    // Returns the running TApplication, or nullptr when the application object is another kind.
    static TApplication *instance();

    // Returns the executable's file name from the last path separator up to its first '.', every
    // letter after the first in lower case ("/opt/CubeRoot.Tester" gives "Cuberoot").
    static QString titleFromPath(const QString &path);

    // Returns the caption of the error box: titleFromPath of the running executable.
    QString title() const { return title_; }

    // Shows messageBoxText(message, user) in a modal critical box with one OK button and title()
    // as caption, its text label named by the spoken text where that differs, never taking the
    // focus, selectable with the mouse where the style offers it. Returns when the box is closed.
    void showException(std::string_view message, std::optional<UserText> user = std::nullopt);

    // Runs the message loop; returns its exit code, through finish().
    static int exec() { return finish(QApplication::exec()); }

    // Returns status, for a program whose event loop is over. On Wayland it ends the process with
    // status instead: there Qt 6.4 and 6.8 can deadlock as they close the compositor connection.
    static int finish(int status);

    // Runs handler() and hands whatever it throws to the error display, so that no exception
    // unwinds through Qt; returns false when the handler threw.
    template <class F> static bool runGuarded(F &&handler) noexcept
    {
        try {
            std::forward<F>(handler)();
            return true;
        } catch (const std::exception &e) {
            reportException(e);
        } catch (...) {
            reportException("Unknown exception");
        }
        return false;
    }

  private:
    static void reportException(const std::exception &e) noexcept;
    static void reportException(std::string_view message,
                                std::optional<UserText> user = std::nullopt) noexcept;
    static int &beforeStart(int &argc, char **argv);

    QString title_;
};

// Returns a slot for connect() that runs (receiver->*handler)(sender) under the error guard.
template <class T> auto guardedEvent(T *receiver, void (T::*handler)(QObject *), QObject *sender)
{
    return [receiver, handler, sender] {
        TApplication::runGuarded([&] { (receiver->*handler)(sender); });
    };
}

// Returns a key-press slot for connect() that runs the handler under the error guard; a handler
// that throws discards the key.
template <class T> auto guardedKeyEvent(T *receiver, void (T::*handler)(QObject *, char &))
{
    return [receiver, handler](QObject *sender, char &key) {
        if (!TApplication::runGuarded([&] { (receiver->*handler)(sender, key); }))
            key = '\0';
    };
}
