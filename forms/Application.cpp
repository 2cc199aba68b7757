#include "forms/Application.h"

#include "integration/ModalDialog.h"
#include "integration/Shutdown.h"
#include "integration/StartMessages.h"
#include "integration/Style.h"

#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace
{

// Qt sizes a box by its label's smallest width, at least half the screen's (500 px at most), the
// icon and margins included; once a long text wraps, that leaves the label a narrow column: at
// 320x240 a box too tall for the screen with Qt 6.8. The label gets that room itself, as much of
// it as the text needs unwrapped, and never less than its longest word.
void widenLabel(QLabel &label)
{
    const QScreen *screen = label.screen();
    if (screen == nullptr)
        return;
    const int room = std::min(screen->availableGeometry().width() / 2, 500);
    const int unwrapped = label.fontMetrics().horizontalAdvance(label.text());
    label.setWordWrap(true);
    const int longestWord = label.minimumSizeHint().width();
    label.setMinimumWidth(std::max(longestWord, std::min(room, unwrapped)));
}

// The error box. Its text label never takes the focus: Orca 51 reads the labels of an alert as its
// message only when they are not focusable (Orca 43 and 48 read them either way). The message
// stays selectable with the mouse where the style offers it (Fusion does, the Windows style does
// not), which would give the label click focus.
class ErrorBox final : public QMessageBox
{
  public:
    ErrorBox(const QString &title, const QString &text, QWidget *parent)
        : QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok, parent)
    {
        // The message carries user text: never let it be read as markup.
        setTextFormat(Qt::PlainText);
        keepLabelUnfocused();
    }

    QLabel *label() const { return findChild<QLabel *>(QStringLiteral("qt_msgbox_label")); }

  protected:
    void changeEvent(QEvent *event) override
    {
        QMessageBox::changeEvent(event);
        // QMessageBox gives the label the style's interaction flags again.
        if (event->type() == QEvent::StyleChange)
            keepLabelUnfocused();
    }

  private:
    void keepLabelUnfocused()
    {
        QLabel *text = label();
        if (text == nullptr)
            return;
        const Qt::TextInteractionFlags offered(
            style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags, nullptr, this));
        // Plain text has no links; selecting by mouse needs no focus.
        text->setTextInteractionFlags(offered & Qt::TextSelectableByMouse);
        text->setFocusPolicy(Qt::NoFocus);
    }
};

} // namespace

TApplication::TApplication(int &argc, char **argv)
    : QApplication(beforeStart(argc, argv), argv), title_(titleFromPath(applicationFilePath()))
{
    releaseStartMessages();
    setStyle(new TStyle);
}

int &TApplication::beforeStart(int &argc, char **argv)
{
    holdStartMessages(argc, argv);
    return argc;
}

TApplication *TApplication::instance()
{
    return qobject_cast<TApplication *>(QCoreApplication::instance());
}

QString TApplication::titleFromPath(const QString &path)
{
    qsizetype start = path.lastIndexOf(QLatin1Char('/')) + 1;
#ifdef Q_OS_WIN
    start = std::max(start, path.lastIndexOf(QLatin1Char('\\')) + 1);
#endif
    QString name = path.mid(start);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

void TApplication::showException(std::string_view message, std::optional<UserText> user)
{
    const MessageBoxText text = messageBoxText(message, user);
    ErrorBox box(title_, text.shown, activeWindow());
    // A screen reader says the stand-ins for invisible characters as words.
    if (text.spoken != text.shown)
        if (QLabel *label = box.label())
            label->setAccessibleName(text.spoken);
    if (QLabel *label = box.label())
        widenLabel(*label);
    execModal(box);
}

void TApplication::reportException(const std::exception &e) noexcept
{
    const ErrorMessage said = errorMessage(e);
    reportException(said.message, said.user);
}

void TApplication::reportException(std::string_view message, std::optional<UserText> user) noexcept
{
    try {
        if (TApplication *app = instance()) {
            app->showException(message, user);
            return;
        }
    } catch (...) {
    }
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
}

int TApplication::finish(int status)
{
    return finishProcess(status);
}
