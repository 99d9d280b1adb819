/*
 * Builds a RunEnvironment from its own clock, fixed identity, server state and process objects,
 * with itself as prompts, URL opener, file dialogs and page fetcher, and then the SharedState on
 * that environment. Each box is printed to standard error and answered without a person.
 */
#include "support/UnattendedRun.h"

#include "audio/AudioDevice.h"
#include "server/ServerFunctions.h"
#include "server/SiteWriter.h"

#include <QDir>
#include <cstdio>

UnattendedRun::UnattendedRun(const QString& serverRoot, const QString& programFolder,
                             std::function<std::unique_ptr<AudioDevice>()> audioDevices)
    : m_identity(QStringLiteral("TALVOSRV"), QStringLiteral("bench.local"), QStringLiteral("admin")),
      m_serverState(serverRoot)
{
    // Built before m_state, which takes it by reference; a missing audio factory becomes one that
    // returns no device.
    m_environment = std::make_unique<RunEnvironment>(RunEnvironment{
        serverRoot, ProgramFolder(programFolder), *this, m_clock, m_identity, m_serverState, m_process, m_launcher,
        registerServerFunctions, QStringLiteral("1.0.0"),
        audioDevices ? std::move(audioDevices) : [] { return std::unique_ptr<AudioDevice>(); }, *this, *this, *this, QString()});
    m_state = std::make_unique<SharedState>(*m_environment);
}

UnattendedRun::~UnattendedRun()
{
    // Destroys SharedState while the environment and members it refers to still exist.
    m_state.reset();
}

int UnattendedRun::showMessage(const QString& text, int buttons, const QString&)
{
    std::fprintf(stderr, "message box: %s\n", qPrintable(text));
    // Only the low three bits of buttons are compared: the two Yes/No sets get Yes, any other set
    // gets OK.
    return (buttons & 7) == Buttons::YesNo || (buttons & 7) == Buttons::YesNoCancel ? Answer::Yes : Answer::OK;
}

QString UnattendedRun::askForText(const QString& prompt, const QString&, const QString&)
{
    std::fprintf(stderr, "input box: %s\n", qPrintable(prompt));
    return QString();
}

QString benchmarkSite(int argc, char** argv, const QString& temporaryFolder)
{
    // An argument is used as the site as given; nothing is written then.
    if (argc > 1)
        return QString::fromLocal8Bit(argv[1]);
    const QString root = QDir(temporaryFolder).filePath(QStringLiteral("large"));
    std::printf("writing the large site to %s ...\n", qPrintable(root));
    writeLargeSite(root);
    return root;
}
