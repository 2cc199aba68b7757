// Runs a script in the KWin of the session bus and prints what it reports, as swaymsg does for
// sway: what KWin knows of its windows, and commands to them. The script may call
//   windows()    the managed windows, bottom of the stack first (KWin 5's clientList, 6's
//                windowList)
//   describe(w)  a window as plain JSON: id, pid, caption, resourceClass, frame (the visible
//                window, title bar and border included), buffer (its surface), active, modal,
//                transient, transientFor (an id, or null), stacking (its place in the stack)
//   report(v)    prints v as JSON on its own line; the script ends with its first call
// and must call report once.
//   kwin_script 'report(windows().map(describe))'
// Exits with 0 once the script has reported, 1 when KWin does not run it or it reports nothing.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <cstdio>

namespace
{

const char *const kPrelude = R"js(
function windows() {
    const all = workspace.windowList ? workspace.windowList() : workspace.clientList();
    return all.filter(w => w.managed).sort((a, b) => a.stackingOrder - b.stackingOrder);
}
function rectOf(r) {
    return {x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width),
            height: Math.round(r.height)};
}
function describe(w) {
    return {id: w.internalId.toString(), pid: w.pid, caption: w.caption,
            resourceClass: String(w.resourceClass), frame: rectOf(w.frameGeometry),
            buffer: rectOf(w.bufferGeometry), active: w.active, modal: w.modal,
            transient: w.transient,
            transientFor: w.transientFor ? w.transientFor.internalId.toString() : null,
            stacking: w.stackingOrder};
}
)js";

// Receives the script's report from KWin's callDBus.
class Receiver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.cuberoottester.KWinScript")

  public:
    bool reported = false;

  public slots:
    Q_SCRIPTABLE void report(const QString &json)
    {
        std::printf("%s\n", qPrintable(json));
        std::fflush(stdout);
        reported = true;
        QCoreApplication::quit();
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kwin_script SCRIPT\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    Receiver receiver;
    if (!bus.isConnected() || !bus.registerObject(QStringLiteral("/"), &receiver,
                                                  QDBusConnection::ExportScriptableSlots)) {
        std::fprintf(stderr, "kwin_script: no session bus\n");
        return 1;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.js"));
    QFile file(path);
    const QString report = QStringLiteral("function report(v) { callDBus('%1', '/', "
                                          "'io.github.cuberoottester.KWinScript', 'report', "
                                          "JSON.stringify(v)); }\n")
                               .arg(bus.baseService());
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(kPrelude + report.toUtf8() + QByteArray(argv[1]) + '\n') < 0 || !file.flush()) {
        std::fprintf(stderr, "kwin_script: cannot write the script\n");
        return 1;
    }
    file.close();

    const QString name =
        QStringLiteral("kwin_script_") + QUuid::createUuid().toString(QUuid::Id128);
    QDBusInterface scripting(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                             QStringLiteral("org.kde.kwin.Scripting"), bus);
    const QDBusReply<int> id = scripting.call(QStringLiteral("loadScript"), path, name);
    if (!id.isValid() || id.value() < 0) {
        std::fprintf(stderr, "kwin_script: KWin did not load the script: %s\n",
                     qPrintable(id.error().message()));
        return 1;
    }
    // Each script's object: /Scripting/ScriptN from KWin 5.27.80 on, /N before.
    bool started = false;
    for (const QString &object : {QStringLiteral("/Scripting/Script%1").arg(id.value()),
                                  QStringLiteral("/%1").arg(id.value())}) {
        QDBusInterface script(QStringLiteral("org.kde.KWin"), object,
                              QStringLiteral("org.kde.kwin.Script"), bus);
        if (script.isValid() &&
            script.call(QStringLiteral("run")).type() != QDBusMessage::ErrorMessage) {
            started = true;
            break;
        }
    }
    if (started) {
        QTimer::singleShot(10000, &app, &QCoreApplication::quit);
        app.exec();
    }
    scripting.call(QStringLiteral("unloadScript"), name);
    if (!receiver.reported)
        std::fprintf(stderr, "kwin_script: %s\n",
                     started ? "the script reported nothing" : "KWin did not run the script");
    return receiver.reported ? 0 : 1;
}

#include "kwin_script.moc"
