/*
 * Starts the program. Platform services are built as locals and gathered into one RunEnvironment
 * for the shared state. The window and its parts are then assembled, the dialogs are parented to
 * the window, and the window loads with the command line before Qt's event loop runs.
 */
#include "app/Assembly.h"
#include "audio/device/QtAudioDevice.h"
#include "data/SharedState.h"
#include "dialogs/Dialogs.h"
#include "environment/UpdatePage.h"
#include "environment/frmDetails.h"
#include "mainwindow/frmMain.h"
#include "server/FileServerState.h"
#include "server/ServerFunctions.h"
#include "system/Clock.h"
#include "system/PageFetcher.h"
#include "system/Process.h"
#include "system/SystemIdentity.h"
#include "widgets/QtDesktop.h"
#include "widgets/QtUserPrompts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Treewright"));
    QApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
    // Done once at start-up, before any window exists.
    frmDetails::limitPictureDecoding();

    // Without TALVO_ROOT there is no server to find, and the start-up says the server is not running.
    const QString serverRoot = qEnvironmentVariable("TALVO_ROOT");
    QtUserPrompts prompts;
    SystemClock clock;
    LinuxSystemIdentity identity;
    FileServerState serverState(serverRoot);
    SystemProcessControl process;
    SystemProcessLauncher launcher;
    QtUrlOpener urlOpener;
    QtFileDialogs fileDialogs;
    NetworkPageFetcher pageFetcher;
    // Every service is a local of main, so each one outlives app.exec().
    const RunEnvironment environment{serverRoot,
                                     ProgramFolder::fromEnvironment(),
                                     prompts,
                                     clock,
                                     identity,
                                     serverState,
                                     process,
                                     launcher,
                                     registerServerFunctions,
                                     QStringLiteral(TW_VERSION),
                                     [] { return makeSystemAudioDevice(); },
                                     urlOpener,
                                     fileDialogs,
                                     pageFetcher,
                                     updatePageAddressFromEnvironment()};
    // The shared state is built from the environment and handed to every part below.
    SharedState state(environment);

    Dialogs dialogs(state);
    Assembly program(state, &dialogs);
    // Set only now, because the window exists only once the Assembly is built.
    dialogs.setParent(&program.window());
    prompts.setParent(&program.window());
    fileDialogs.setParent(&program.window());
    // Loaded with the full command line before the window is shown.
    program.window().Form_Load(QApplication::arguments());
    program.window().show();
    return app.exec();
}
