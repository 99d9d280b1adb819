// The start-up of the whole program: the main window's load event.
#include "data/ProcessLifetime.h"
#include "data/RegistryAPI.h"
#include "data/SharedState.h"
#include "data/StoredValues.h"
#include "environment/EnvironmentOperations.h"
#include "mainwindow/frmMain.h"
#include "pane/PaneOperations.h"
#include "runtime/ErrorHandling.h"
#include "system/ServerState.h"
#include "system/SystemIdentity.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>

// Runs each start-up step in a fixed order: the server checks, the session log, the connection and
// cache, the pages, the lookup of the opening greeting, and last the tree rooted at that
// greeting's handler. A failing step shows its message and the load goes on, so every later step
// must cope with whatever an earlier failure left behind.
void frmMain::Form_Load(const QStringList& commandLine)
{
    SharedState& s = m_state;
    UserPrompts& prompts = s.prompts;
    // One error handler for every step: its message, then the next step.
    const StepErrors loadErrors(QStringLiteral("error in form load routine:"));
    auto step = [&](auto&& body) { return runStep(prompts, loadErrors, body); };

    step([&] { SetProcessPriority(s.environment.process, PriorityClass::BelowNormal); });

    // When the query step fails, this keeps its starting value, and that value is compared with
    // Running as if it had been read.
    int serverState = 0;
    step([&] { serverState = s.environment.serverState.state(); });
    if (serverState != ServerState::Running) {
        prompts.msgBox(QStringLiteral("Talvo must be running.  Please start Talvo and try again."));
        ShutDownApplication(s);
    }

    step([&] { s.ServerVersion = GetTalvoVersion(s.registry); });
    // The version must be at least 4.0(1), and the next check also caps the major part at 4, so a
    // 5.x server is refused just like a 3.x one.
    if (!IsTalvoVersionAtLeast(s.ServerVersion, 4, 0, 1, 0)) {
        prompts.msgBox(
            QStringLiteral("Talvo version earlier than 4.0(1) detected... this application only runs on Talvo 4.0(1) or later."));
        ShutDownApplication(s);
    }
    if (s.ServerVersion.Major > 4) {
        prompts.msgBox(QStringLiteral("This version of Treewright has not been tested with versions of Talvo greater than 4.x.  "
                                      "Please obtain an updated version of TWR."));
        ShutDownApplication(s);
    }

    step([&] { s.changeLog.OpenSessionLog(s.changeLog.GenerateNewLogFileName()); });
    step([&] { s.ServerName = s.environment.identity.computerName(); });
    s.ConnectionString = ConnectionFactory::connectionStringFor(s.ServerName);
    // The call handlers' list, loaded twice below, needs nothing of the cache: it is read while
    // the cache opens.
    if (m_parts.objectList)
        step([&] { m_parts.objectList->readListAhead(0); });
    // The cache opens only after the list's read ahead has been started.
    step([&] { s.cache.OpenDatabaseRecordsets(s.ConnectionString); });

    if (m_parts.pane)
        step([&] { m_parts.pane->ShowDirectoryHandlerTabs(); });
    // Only the arguments count: a program installed under a folder named "Schedules" is not
    // started for the schedule editor.
    if (commandLine.mid(1).join(QLatin1Char(' ')).contains(QLatin1String("Schedules"), Qt::CaseInsensitive)) {
        mnuSchedules->setVisible(true);
    }
    if (m_parts.objectList)
        step([&] { m_parts.objectList->ChooseObjectType(0); });

    if (m_parts.references)
        step([&] { m_parts.references->ClearReferences(); });
    if (m_parts.tree)
        step([&] { m_parts.tree->ClearTree(); });

    // The find below leaves this recordset on the opening greeting's row. The tree step at the end
    // reads CallHandlerObjectID from whatever row it is on by then.
    Recordset& ch = s.cache.rsCallHandler;
    step([&] { ch.moveFirst(); });
    step([&] { ch.find(QStringLiteral("Alias"), kOpeningGreetingAlias); });
    // Starts as true, so a failed find or EOF read counts as a missing handler and ends the
    // program.
    bool missing = true;
    step([&] { missing = ch.isEOF(); });
    if (missing) {
        prompts.msgBox(QStringLiteral("Error! Could not locate opening greeting handler.  Exiting"));
        ShutDownApplication(s);
    }

    step([&] {
        // The registry's root path gets "Stream Files\" appended with nothing in between, so the
        // root is expected to end in a backslash.
        s.StreamFilesPath = QueryRegistryValue(s.registry, HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Halvane\\Sorvic\\1.0\\"),
                                               QStringLiteral("Root Path"), 1, QString())
                                .textOrEmpty()
                            + QStringLiteral("Stream Files\\");
    });
    // The seed is the current time in milliseconds, cut to 32 bits, so each run draws a different
    // sequence.
    s.random.seed(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    // Each media control is created in its own step, so one that fails does not stop the others.
    if (m_parts.pane)
        for (auto which : {PaneOperations::MediaControl::HandlerGreetings, PaneOperations::MediaControl::SubscriberGreetings,
                           PaneOperations::MediaControl::InterviewerQuestions})
            step([&] { m_parts.pane->CreateMediaControl(which); });

    if (m_parts.pane)
        step([&] { m_parts.pane->PopulateControls(); });
    if (m_parts.objectList)
        step([&] { m_parts.objectList->LoadGridView(); });
    step([&] {
        const QString root = ch.field(QStringLiteral("CallHandlerObjectID")).toText();
        if (!m_parts.tree)
            return;
        m_parts.tree->setTreeRoot(root, 3);
        // The window shows its tree without waiting for the opening greeting's references.
        const auto addRoot = [&] { m_parts.tree->AddNewNode(root, 3); };
        if (m_parts.references)
            m_parts.references->DeferLoadsDuring(addRoot);
        else
            addRoot();
    });
    // The test batch runs last, after the tree and the list are loaded.
    if (m_parts.environment)
        step([&] { m_parts.environment->RunTestBatch(); });
}
