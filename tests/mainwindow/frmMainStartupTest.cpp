/*
 * Checks how the main window starts, refuses to start, shuts down and lays itself out, each test
 * on a fresh MainWindowFixture whose load() returns whether the window came up. The fixture
 * records every prompt in prompts.messages, so tests compare the exact texts and their order.
 * Refusals caused by the server state or version are expected before any log file or recordset is
 * opened. A missing opening greeting is expected only after the change log has its header, and
 * that log must still get its closing trailer. Later tests read the shared state, the tree, named
 * controls and pane geometry once a load has succeeded.
 */
#include "fixtures/MainWindowFixture.h"
#include "tree/CallFlowTree.h"
#include "widgets/BoundGrid.h"
#include "widgets/OutlineGrid.h"
#include "widgets/OutlineGridView.h"
#include "widgets/SonotropeCtrl.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Refusal texts are compared whole against the recorded prompts, so any change to the program's
// wording must be made here too.
const QString kMustRun = "Talvo must be running.  Please start Talvo and try again.";
const QString kTooOld = "Talvo version earlier than 4.0(1) detected... this application only runs on Talvo 4.0(1) or later.";
const QString kTooNew = "This version of Treewright has not been tested with versions of Talvo greater than 4.x.  Please obtain an "
                        "updated version of TWR.";

TEST(frmMainStartup, AStoppedServerIsRefusedBeforeAnythingIsOpened)
{
    // Each of these server state values must be refused. A new fixture per value keeps one refusal
    // from affecting the next.
    for (const int state : {0, 31, -1}) {
        MainWindowFixture f;
        f.serverState.value = state;
        EXPECT_FALSE(f.load());
        EXPECT_EQ(f.prompts.messages, QStringList{kMustRun});
        // The checks below show that the state check comes before the log file and the
        // call-handler recordset are opened.
        EXPECT_TRUE(f.logFiles().isEmpty()) << "a refused start leaves no log";
        EXPECT_FALSE(f.state->cache.rsCallHandler.isOpen());
    }
}

TEST(frmMainStartup, ServerVersionsOutsideFourPointXAreRefused)
{
    // The label is only printed on failure. The two numbers are what the fixture reports as the
    // server's version and build.
    struct Case {
        const char* version;
        quint32 versionNumber, buildNumber;
        QString refusal; // empty: starts
    };
    // The cases sit around the lowest accepted version: just below it, exactly at it, a later 4.x,
    // a 5.x, and all-zero values, which are refused as too old.
    const Case cases[] = {
        {"4.0(0.999)", 0x00040000, 0x000003E7, kTooOld},
        {"4.0(1.0)", 0x00040000, 0x00010000, {}},
        {"4.5(9.9)", 0x00040005, 0x00090009, {}},
        {"5.0(1.0)", 0x00050000, 0x00010000, kTooNew},
        {"missing values", 0, 0, kTooOld},
    };
    for (const Case& c : cases) {
        MainWindowFixture f;
        f.setVersion(c.versionNumber, c.buildNumber);
        const bool started = f.load();
        // A start must succeed exactly when no refusal text is expected.
        EXPECT_EQ(started, c.refusal.isEmpty()) << c.version;
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(f.prompts.messages, QStringList{c.refusal}) << c.version;
            EXPECT_TRUE(f.logFiles().isEmpty()) << c.version;
        } else {
            // On success, any unexpected prompts are joined into the failure output so they can be
            // read.
            EXPECT_TRUE(f.prompts.messages.isEmpty()) << c.version << ": " << f.prompts.messages.join('|').toStdString();
        }
    }
}

TEST(frmMainStartup, TheWordSchedulesAnywhereOnTheCommandLineShowsTheScheduleEditor)
{
    // The match ignores case and finds the word anywhere inside any argument after the program's
    // path, as "mySchedulesToo" shows. "Schedule" on its own is not enough.
    const std::pair<QStringList, bool> cases[] = {
        {{"treewright", "Schedules"}, true},
        {{"treewright", "SCHEDULES"}, true},
        {{"treewright", "/schedules"}, true},
        {{"treewright", "-Schedules"}, true},
        {{"treewright", "mySchedulesToo"}, true},
        {{"treewright"}, false},
        {{"treewright", "Schedule"}, false},
        // The program's own path is no argument, whatever folder it lies in.
        {{"/opt/Schedules/treewright"}, false},
        {{"/home/ops/schedules-tools/treewright", "-v"}, false},
        {{"/opt/Schedules/treewright", "schedules"}, true},
    };
    for (const auto& [commandLine, shown] : cases) {
        MainWindowFixture f;
        ASSERT_TRUE(f.load(commandLine));
        // The menu entry's visibility is the only sign checked that the schedule editor is
        // offered.
        EXPECT_EQ(f.control<QAction>("mnuSchedules")->isVisible(), shown) << commandLine.join(' ').toStdString();
    }
}

TEST(frmMainStartup, AMissingOpeningGreetingEndsTheRunWithItsLogClosed)
{
    MainWindowFixture f;
    // Renaming the alias leaves the opening greeting's row in place, so only the lookup by alias
    // fails.
    f.site.exec("UPDATE CallHandler SET Alias = 'notthegreeting' WHERE Alias = 'openinggreetingch'");
    EXPECT_FALSE(f.load());
    EXPECT_EQ(f.prompts.messages, QStringList{"Error! Could not locate opening greeting handler.  Exiting"});
    const QString log = f.changeLogText();
    // Unlike the server refusals, this failure comes after the log header is written, and the
    // trailer must still be written and the cache closed.
    EXPECT_TRUE(log.contains("Running Treewright version 1.0.0"));
    EXPECT_TRUE(log.contains("Session ended at +"));
    EXPECT_FALSE(f.state->cache.rsCallHandler.isOpen());
}

TEST(frmMainStartup, AMissingDatabaseEndsTheRunAsAMissingOpeningGreeting)
{
    MainWindowFixture f;
    // With the database file gone, every query fails and startup still reaches the greeting
    // lookup.
    QFile::remove(f.site.databasePath());
    EXPECT_FALSE(f.load());
    const QString closed = "error in form load routine:Operation is not allowed when the object is closed.";
    // Choosing the first list kind loads the object list, whose query cannot be opened either.
    const QString noList = "Error in LoadGridView:Cannot open database \"TalvoDb\" requested by the login. The login failed.";
    // The order is asserted too: the list-load error first, then three closed-object errors from
    // the form load routine, then the greeting error that ends the run.
    EXPECT_EQ(f.prompts.messages,
              QStringList({noList, closed, closed, closed, "Error! Could not locate opening greeting handler.  Exiting"}));
    EXPECT_TRUE(f.changeLogText().contains("Session ended at +"));
}

TEST(frmMainStartup, ARunStartsOnTheOpeningGreetingWithItsControlsAndState)
{
    MainWindowFixture f;
    ASSERT_TRUE(f.load());
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
    SharedState& s = *f.state;
    // Exactly one niceness change, to 5, is expected during the load.
    EXPECT_EQ(f.process.nicenessSet, QList<int>{5});
    EXPECT_EQ(s.ServerName, "TALVOSRV");
    // The connection string embeds the server name in its Data Source, together with the fixed
    // catalog name.
    EXPECT_EQ(s.ConnectionString,
              "Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=TalvoDb;"
              "Data Source=TALVOSRV");
    EXPECT_TRUE(s.StreamFilesPath.endsWith("Stream Files\\"));
    // The tree is expected to be rooted at node type 3, whose object id matches the current row of
    // the call-handler recordset, the opening greeting.
    EXPECT_EQ(f.tree().TreeRootNodeType(), 3);
    EXPECT_EQ(s.cache.rsCallHandler.field("Alias").toText(), "openinggreetingch");
    EXPECT_EQ(f.tree().TreeRootObjectID(), s.cache.rsCallHandler.field("CallHandlerObjectID").toText());
    // Of the directory handler info tabs, tab 1 must be hidden and tab 2 shown after startup.
    EXPECT_FALSE(f.control<QTabWidget>("tabDirectoryHandlerInfo")->isTabVisible(1));
    EXPECT_TRUE(f.control<QTabWidget>("tabDirectoryHandlerInfo")->isTabVisible(2));
    EXPECT_EQ(f.control<QComboBox>("cmbShowObjectType")->currentText(), "Call Handlers");

    // Each sound control is tied to its object name, the frame it must sit in, and the temporary
    // recording file it must use in the program folder.
    struct Control {
        SonotropeCtrl* control;
        const char* name;
        const char* frame;
        const char* temp;
    };
    const Control controls[] = {
        {f.control<SonotropeCtrl>("SotrHandlerGreeting"), "SotrHandlerGreeting", "frameSonotropeHandlerGreeting",
         "TempHandlerWavFile.wav"},
        {f.control<SonotropeCtrl>("SotrsubscriberGreeting"), "SotrsubscriberGreeting", "frameSonotropeSubscriberGreeting",
         "TempSubscriberWavFile.wav"},
        {f.control<SonotropeCtrl>("SotrInterviewerQuestion"), "SotrInterviewerQuestion", "frameSonotropeInterviewQuestions",
         "TempInterviewerWavFile.wav"},
    };
    for (const Control& c : controls) {
        ASSERT_NE(c.control, nullptr) << c.name;
        EXPECT_EQ(c.control->objectName(), c.name);
        EXPECT_EQ(c.control->parentWidget()->objectName(), c.frame);
        EXPECT_EQ(c.control->TempRecordingFile(), QDir(f.programFolder.path()).filePath(c.temp));
        // Every control must report itself active once loading finishes.
        EXPECT_NE(c.control->ControlActive(), 0);
    }
    // The opening greeting is shown: its standard greeting is bound; the other two controls
    // have no sound yet.
    const QString standard = f.site
                                 .scalar("SELECT StreamPath FROM MessagingRule WHERE Alias = 'Standard' AND ParentObjectID = "
                                         "(SELECT CallHandlerObjectID FROM CallHandler WHERE Alias = 'openinggreetingch')")
                                 .toText();
    // The control's file is expected to be the site's stream-files path followed directly by the
    // stored StreamPath, with nothing inserted between them.
    EXPECT_EQ(controls[0].control->SoundFile(), f.site.streamFilesPath() + standard);
    for (const Control& c : {controls[1], controls[2]}) {
        EXPECT_TRUE(c.control->SoundFile().isEmpty()) << c.name;
    }
}

// Change counters another program set so high that their sum overflows vouch for nothing: the
// program starts on the opening greeting as on any site, and reads everything again.
TEST(frmMainStartup, ChangeCountersPastTheLargestWholeNumberStartAsUsual)
{
    MainWindowFixture f;
    // Each counter is just under the signed 64-bit maximum of 9223372036854775807, so the two
    // together sum to about 1.8e19 and overflow.
    f.site.exec("UPDATE TableChanges SET Changes = 9223372036854775800 WHERE TableName IN ('CallHandler', 'MenuEntry')");
    ASSERT_TRUE(f.load());
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
    EXPECT_EQ(f.state->cache.rsCallHandler.field("Alias").toText(), "openinggreetingch");
    EXPECT_EQ(f.tree().TreeRootObjectID(), f.state->cache.rsCallHandler.field("CallHandlerObjectID").toText());
    // More than one row means the root plus at least one of its links was read.
    EXPECT_GT(f.treeGrid().rowCount(), 1) << "the opening greeting's links are shown";
}

TEST(frmMainStartup, ExitWritesTheTrailerClosesTheCacheAndEndsTheProcess)
{
    MainWindowFixture f;
    ASSERT_TRUE(f.load());
    // A fixed clock makes the trailer's timestamp exact: 17:45 on this date is written as
    // 12/10/2026 5:45:00 PM.
    f.clock.set(QDateTime(QDate(2026, 12, 10), QTime(17, 45, 0)));
    // Exit_Click is expected to throw ProcessEnded, which lets the test observe the shutdown
    // without the test process ending.
    EXPECT_THROW(f.window->Exit_Click(), ProcessEnded);
    // The trailer is a blank line, 64 '=' characters and the session-ended line, each ending in
    // CRLF, and it must be the last text in the log.
    EXPECT_TRUE(f.changeLogText().endsWith("\r\n\r\n" + QString(64, '=') + "\r\nSession ended at +12/10/2026 5:45:00 PM\r\n"));
    EXPECT_FALSE(f.state->cache.rsCallHandler.isOpen());
    EXPECT_TRUE(f.prompts.messages.isEmpty());
}

TEST(frmMainLayout, PanesFollowTheWindowAndTheMinimumSizeHolds)
{
    MainWindowFixture f;
    ASSERT_TRUE(f.load());
    frmMain& w = *f.window;
    w.show();
    const QWidget* unit = &w;
    // Geometry is read in pixels and converted to twips against the window, because the layout
    // rules are stated in twips.
    auto tw = [&](int px) { return Twips::fromPixelsX(px, unit); };
    auto th = [&](int px) { return Twips::fromPixelsY(px, unit); };
    // At 15 twips a pixel, two pixels of rounding is 30 twips, plus 1 for the comparison itself.
    const double tolerance = 2 * 15 + 1; // two pixels of rounding
    QWidget* tabInfoTab = f.control<QWidget>("tabInfoTab");
    QWidget* frameLinks = f.control<QWidget>("frameLinks");
    QWidget* gridSubscriberReferences = f.control<QWidget>("gridSubscriberReferences");
    QWidget* gridCallHandlerReferences = f.control<QWidget>("gridCallHandlerReferences");
    QWidget* lblCallHandlerReferences = f.control<QWidget>("lblCallHandlerReferences");
    QWidget* TabTreeGrid = f.control<QWidget>("TabTreeGrid");
    QWidget* gridObjects = f.control<QWidget>("gridObjects");

    // 400x300 pixels is only about 6000x4500 twips, far below the minimum, so the first size
    // checks that the minimum holds. The larger sizes check that the panes follow the window.
    for (const QSize size : {QSize(400, 300), QSize(1000, 700), QSize(1600, 1100)}) {
        w.resize(size);
        w.Form_Resize();
        const double width = w.outerWidthTwips(), height = w.outerHeightTwips();
        EXPECT_GE(width, 11280 - tolerance);
        EXPECT_GE(height, 8175 - tolerance);
        const QRect pane = tabInfoTab->geometry();
        // The info pane is right-aligned with a 100-twip margin, and the links frame below it
        // shares its left edge.
        EXPECT_NEAR(tw(pane.x()), width - tw(pane.width()) - 100, tolerance);
        EXPECT_NEAR(tw(frameLinks->x()), tw(pane.x()), tolerance);
        // The links frame starts 100 twips below the pane and stops 700 twips above the window's
        // bottom.
        EXPECT_NEAR(th(frameLinks->y()), th(pane.height()) + 100, tolerance);
        EXPECT_NEAR(th(frameLinks->height()), height - th(frameLinks->y()) - 700, tolerance);
        const QRect upper = gridSubscriberReferences->geometry(), lower = gridCallHandlerReferences->geometry();
        EXPECT_EQ(upper.height(), lower.height());
        // The two reference grids split the frame equally. For a 6000-twip frame each grid is 2600
        // twips, the lower one starts 250 twips after the upper one ends, and its label sits 200
        // twips above it.
        EXPECT_NEAR(th(upper.height()), th(frameLinks->height()) / 2 - 400, tolerance);
        EXPECT_NEAR(th(lower.y()), th(upper.y() + upper.height()) + 250, tolerance);
        EXPECT_NEAR(th(lblCallHandlerReferences->y()), th(lower.y()) - 200, tolerance);
        // The tree tabs fill the height less 830 twips and reach 100 twips short of the pane. The
        // object list inside them is 100 twips narrower still.
        EXPECT_NEAR(th(TabTreeGrid->height()), height - 830, tolerance);
        EXPECT_NEAR(tw(TabTreeGrid->width()), tw(pane.x()) - 100, tolerance);
        EXPECT_NEAR(tw(gridObjects->width()), tw(TabTreeGrid->width()) - 100, tolerance);
    }
}

TEST(frmMainLayout, TheShownWindowPaintsTheOpeningGreetingAsTheTreesRoot)
{
    MainWindowFixture f;
    ASSERT_TRUE(f.load());
    f.window->show();
    f.window->Form_Resize();
    // Processing events lets the layout and the first paint happen before the row is grabbed.
    QApplication::processEvents();
    auto* tree = f.control<OutlineGridView>("ATTree");
    ASSERT_TRUE(tree->isVisible());
    const QModelIndex root = tree->model()->index(0, 0);
    EXPECT_EQ(root.data().toString(), "Opening Greeting");
    const QRect rootRow = tree->visualRect(root);
    ASSERT_FALSE(rootRow.isEmpty());
    // The root row must lie inside the viewport, or the grab would show nothing of it.
    ASSERT_TRUE(tree->viewport()->rect().contains(rootRow.topLeft()));
    const QImage painted = tree->viewport()->grab(rootRow).toImage();
    // A blank or single-coloured row gives at most two distinct colours. More than two means the
    // row's picture and text were painted.
    QSet<QRgb> colours;
    for (int x = 0; x < painted.width(); ++x)
        for (int y = 0; y < painted.height(); ++y)
            colours.insert(painted.pixel(x, y));
    EXPECT_GT(colours.size(), 2) << "the root row's picture and text are painted";
}

// The window comes up with its tree before the opening greeting's references are filled; they
// follow once the window is on screen, the same as a row change gives them, unless the user
// chose another row first.
TEST(frmMainStartup, TheOpeningGreetingsReferencesFollowTheFirstPaint)
{
    // Collects the CallHandlerObjectID column of every row, so the two grids' contents can be
    // compared before and after showing the window.
    const auto ids = [](BoundGrid* grid) {
        QStringList out;
        for (int r = 0; r < grid->rows().rowCount(); ++r)
            out << grid->rows().cell(r, grid->rows().colIndex("CallHandlerObjectID")).toText();
        return out;
    };
    for (const bool otherRowFirst : {false, true}) {
        SCOPED_TRACE(otherRowFirst);
        MainWindowFixture f;
        ASSERT_TRUE(f.load());
        auto* subscribers = f.control<BoundGrid>("gridSubscriberReferences");
        auto* handlers = f.control<BoundGrid>("gridCallHandlerReferences");
        // The references are filled only after the window is shown, never during load().
        EXPECT_EQ(subscribers->rows().rowCount() + handlers->rows().rowCount(), 0) << "nothing is filled before the window shows";
        // Choosing row 1 before the first paint checks that the deferred fill does not overwrite
        // the user's choice.
        if (otherRowFirst)
            f.treeGrid().setRow(1);
        const QStringList before = ids(handlers);
        f.window->show();
        // Several event passes give the deferred fill time to run after show().
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QStringList shown = ids(handlers) + ids(subscribers);
        if (otherRowFirst) {
            EXPECT_EQ(ids(handlers), before) << "the chosen row's references stay";
            continue;
        }
        EXPECT_FALSE(shown.isEmpty());
        // Moving away and back must fill the grids with exactly what the first paint gave them.
        f.treeGrid().setRow(1);
        f.treeGrid().setRow(0);
        EXPECT_EQ(ids(handlers) + ids(subscribers), shown);
        EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
    }
}

} // namespace
