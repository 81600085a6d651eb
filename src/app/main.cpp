// Kalvex 3 Net, the desktop program.

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>
#include <QTimer>

#include "core/common/text.h"
#include "platform/instance_activation.h"
#include "platform/program_location.h"
#include "platform/single_instance.h"
#include "platform/termination_signal.h"
#include "ui/about_window.h"
#include "ui/database/connection_dialog.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kalvex::UsePointInNumbers();

    // A second copy brings the running one to the front and ends, before
    // any window of its own exists.
    kalvex::SingleInstance instance;
    if (!instance.acquire()) {
        kalvex::InstanceActivation::requestActivation();
        return 0;
    }

    QApplication::setApplicationName("Kalvex3Net");
    QApplication::setOrganizationName("Kalvex");
    QApplication::setOrganizationDomain("kalvex.net");
    QApplication::setApplicationVersion(KALVEX_VERSION);
    // The desktop entry's name: Wayland shells find the icon through it.
    QGuiApplication::setDesktopFileName("net.kalvex.Kalvex3Net");
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/net.kalvex.Kalvex3Net.png").arg(size));
    QApplication::setWindowIcon(icon);
    if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);

    // Names first: the user's data folder is named after the program.
    const kalvex::ProgramFolders folders = kalvex::LocateProgramFolders(QCoreApplication::applicationDirPath());
    kalvex::TfrmMain mainWindow(QString::fromStdString(folders.data), QString::fromStdString(folders.files));
    auto* about = new kalvex::TfrmAbout(&mainWindow);
    mainWindow.setAboutWindow(about);

    // Asked to stop from outside: close the way the user would, so the
    // options are written (and a running calculation still refuses).
    kalvex::TerminationSignal termination;
    QObject::connect(&termination, &kalvex::TerminationSignal::terminationRequested, &mainWindow, [&mainWindow] {
        // The connection dialog of the first show runs its own loop: end it
        // as "end the program" would, or the process would outlive the window.
        if (auto* dialog = qobject_cast<kalvex::TfrmCDB*>(QApplication::activeModalWidget())) {
            dialog->done(kalvex::TfrmCDB::ExitProgram);
            // The window may close before the main loop runs; the loop must
            // then end as soon as it starts.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        mainWindow.close();
    });

    kalvex::InstanceActivation activation;
    QObject::connect(&activation, &kalvex::InstanceActivation::activationRequested, &mainWindow,
                     &kalvex::TfrmMain::bringToFront);
    activation.listen();

    mainWindow.restoreWindowGeometry();
    mainWindow.show();
    return app.exec();
}
