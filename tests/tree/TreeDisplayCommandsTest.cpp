/*
 * Drives the tree's display commands through the main window and checks the call-flow tree they
 * leave behind. Display options rebuild the tree from its root, Expand all and Collapse all walk
 * it, Refresh rereads what other connections wrote, and Set as New Tree Root and the two Load new
 * tree commands pick their object from the tree, the list or scripted dialogs. TreeCommandsTest
 * puts recording pages on the pane's call handler and subscriber tabs before the window loads, so
 * each pane load can be counted. makeChain turns the call flow into a cycle of handlers, and
 * expectConsistent checks the placeholder rule on any tree a walk leaves.
 */
#include "tree/TreeDisplayCommands.h"

#include "app/Assembly.h"
#include "db/ChangeTracking.h"
#include "db/Sqlite.h"
#include "fakes/ScriptedDialogs.h"
#include "fixtures/RecordingSection.h"
#include "pane/PaneSection.h"
#include "pane/PropertyPane.h"
#include "tree/TreeFixture.h"
#include "widgets/BoundGrid.h"
#include "widgets/OutlineGridModel.h"
#include "widgets/OutlineGridView.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <sqlite3.h>

namespace {

using namespace TreeNodeType;

// Stops the walk after a number of updates, as the user's Cancel does.
class CancellingProgress : public ExpandAllProgress {
public:
    // m_left is the number of update calls still allowed, counting the one that cancels.
    explicit CancellingProgress(int updates)
        : m_left(updates)
    {
    }
    // Decrements before comparing, so CancellingProgress(50) answers true 49 times and false on
    // the 50th call, and CancellingProgress(1) stops at the first. Both progress arguments are
    // ignored.
    bool update(int, int) override { return --m_left > 0; }

private:
    int m_left;
};

// Each test gets a fresh window loaded from the demo site, whose tree starts at the opening
// greeting's call handler.
class TreeCommandsTest : public ::testing::Test {
protected:
    // The recording pages must be set before load(), or the pane load at start-up would go to the
    // pages the window makes for itself. A failed load stops the test here.
    void SetUp() override
    {
        t.f.program->pane().setSection(PropertyPane::CallHandlerTab, &handlerPage);
        t.f.program->pane().setSection(PropertyPane::SubscriberTab, &subscriberPage);
        ASSERT_TRUE(t.load());
        // Tab 0 of treeOrList is the tree and tab 1 the object list. On pane, tab 0 is the
        // subscriber page and tab 1 the call handler page, as the load-new-tree cases expect.
        treeOrList = t.f.control<QTabWidget>("TabTreeGrid");
        pane = t.f.control<QTabWidget>("tabInfoTab");
    }

    // Looks the action up by object name on each call, so a missing name fails inside control
    // rather than here.
    void trigger(const char* item) { t.f.control<QAction>(item)->trigger(); }
    // The display names the object list shows.
    QStringList listedNames() const
    {
        // Column 2 of the list holds the display name; column 1, used elsewhere, holds the alias.
        const BoundGridModel& list = t.f.control<BoundGrid>("gridObjects")->rows();
        QStringList names;
        for (int r = 0; r < list.rowCount(); ++r)
            names << list.cell(r, 2).textOrEmpty();
        return names;
    }
    // Subscriber rows of the tree carry the subscriber's own call handler, the primary one whose
    // recipient is that subscriber, so tests compare against this id rather than the subscriber's.
    QString ownHandlerId(const QString& subscriberAlias) const
    {
        return t.f.site
            .scalar("SELECT CallHandlerObjectID FROM CallHandler WHERE IsPrimary = 1 AND RecipientObjectID = "
                    "(SELECT SubscriberObjectID FROM Subscriber WHERE Alias = ?)",
                    {subscriberAlias})
            .toText();
    }

    // Every key of each handler leads to the next one, the last back to the first; after-message
    // links hang up. The flow grows twelvefold at every level until it meets itself.
    void makeChain(const QStringList& handlerAliases)
    {
        // Index i links to (i + 1) % n, so with six aliases the sixth links back to the first and
        // the flow has no end but its cycle.
        for (int i = 0; i < handlerAliases.size(); ++i) {
            const QString id = t.handlerId(handlerAliases[i]);
            const QString next = t.handlerId(handlerAliases[(i + 1) % handlerAliases.size()]);
            t.f.site.execute("UPDATE MenuEntry SET Action = 2, ConversationName = 'PHTransfer', DestinationObjectID = ? "
                             "WHERE ParentObjectID = ?",
                             {next, id});
            t.f.site.execute("UPDATE CallHandler SET AfterMessageAction = 1, AfterMessageConversation = NULL, "
                             "AfterMessageObjectID = NULL WHERE CallHandlerObjectID = ?",
                             {id});
        }
        // The updates go through the site's own connection; the rebuild makes the tree read them
        // before a command runs.
        t.rebuild();
    }

    // Each row that opens holds either its placeholder alone (closed) or all of its links and no
    // placeholder; no other row is empty.
    void expectConsistent(int linksOfAnOpenedRow)
    {
        // Row 0 is the root and is skipped. A row with empty text is a placeholder: it must sit
        // just below its parent, be that parent's only child, and the parent must be collapsed.
        OutlineGrid& g = t.grid();
        int placeholders = 0;
        int opened = 0;
        for (int r = 1; r < g.rowCount(); ++r) {
            if (t.text(r).isEmpty()) {
                ++placeholders;
                const int parent = g.parentRow(r);
                ASSERT_EQ(parent, r - 1) << r;
                EXPECT_EQ(g.childCount(parent), 1) << r;
                EXPECT_TRUE(g.isCollapsed(parent)) << r;
                continue;
            }
            // A call handler or subscriber row without a placeholder counts as opened and must
            // hold every one of its links. An ASSERT here ends only this helper, not the calling
            // test.
            if ((t.type(r) == CallHandler || t.type(r) == Subscriber) && !t.holdsPlaceholder(r)) {
                ++opened;
                ASSERT_EQ(g.childCount(r), linksOfAnOpenedRow) << r << " " << t.text(r).toStdString();
            }
        }
        // Records how many placeholders remain, so the caller can check that the walk stopped
        // before opening every branch.
        EXPECT_GT(opened, 0);
        lastPlaceholders = placeholders;
    }

    // dialogs is declared before t because t is built with its address, and members are
    // constructed in declaration order.
    ScriptedDialogs dialogs;
    TreeFixture t{&dialogs};
    RecordingSection handlerPage;
    RecordingSection subscriberPage;
    // Both tab widgets are filled in by SetUp after the window has loaded.
    QTabWidget* treeOrList = nullptr;
    QTabWidget* pane = nullptr;
    // Written by expectConsistent on each call.
    int lastPlaceholders = 0;
};

TEST_F(TreeCommandsTest, EachDisplayOptionRebuildsTheTreeFromItsRoot)
{
    // Opening the sales row first lets each step check that a rebuild closes opened branches
    // again.
    const int sales = t.open({"1"});
    ASSERT_FALSE(t.holdsPlaceholder(sales));
    const QStringList keys{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "#"};
    const QStringList greetings{"STD", "OFF", "ALT", "INT", "BSY", "ERR"};

    struct Step {
        const char* item;
        QStringList rootChildren;
    };
    // Each option is clicked twice in all, so the sequence ends with every option as it began.
    // From the steps, the ignore key and after-message options start on and the after-greeting and
    // no-leaves options start off.
    const Step steps[] = {
        // Keys 6 and 7 of the opening greeting are ignored.
        {"ShowIgnoreKey", {"0", "1", "2", "3", "4", "5", "8", "9", "*", "#", "AM"}},
        {"ShowIgnoreKey", keys + QStringList{"AM"}},
        {"ShowAfterGreetingLinks", keys + greetings + QStringList{"AM"}},
        {"ShowAfterMessageLinks", keys + greetings},
        {"ShowAfterGreetingLinks", keys},
        {"ShowAfterMessageLinks", keys + QStringList{"AM"}},
        // Only the links to call handlers and subscribers stay.
        {"ShowNoLeafs", {"0", "1", "2", "5", "9"}},
        {"ShowNoLeafs", keys + QStringList{"AM"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.item);
        trigger(s.item);
        EXPECT_EQ(t.childAliases(0), s.rootChildren);
        EXPECT_EQ(t.objectId(0), t.handlerId("openinggreetingch"));
        // The sales row is found again after each rebuild, since row numbers change with the
        // options.
        EXPECT_TRUE(t.holdsPlaceholder(t.row({"1"}))); // opened branches are closed again
        EXPECT_EQ(t.grid().row(), 0);
    }
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();
}

TEST_F(TreeCommandsTest, RemovingLeavesGreysOutTheIgnoreKeyOptionAndKeepsItsCheckMark)
{
    // The same QAction is checked before and after the tree hides leaves, so its tick has to
    // survive being greyed out.
    QAction* ignoreKey = t.option("ShowIgnoreKey");
    trigger("ShowIgnoreKey");
    ASSERT_FALSE(ignoreKey->isChecked());
    trigger("ShowNoLeafs");
    EXPECT_FALSE(ignoreKey->isEnabled());
    EXPECT_FALSE(ignoreKey->isChecked());
    trigger("ShowNoLeafs");
    EXPECT_TRUE(ignoreKey->isEnabled());
    EXPECT_FALSE(ignoreKey->isChecked());
    // With leaves shown again, key 6 stays hidden because the ignore key option is still unticked.
    EXPECT_FALSE(t.childAliases(0).contains("6")); // unticked, it is consulted again
}

TEST_F(TreeCommandsTest, ExpandAllBuildsEveryBranchAndEndsAtCyclesAndClosedRowsStayClosed)
{
    // Sales and support lead to each other.
    const int operatorRow = t.open({"0"});
    // A row that was opened and then closed by hand must keep its children and stay closed after
    // the walk.
    t.grid().setCollapsed(operatorRow, true);
    handlerPage.loaded.clear();
    treeOrList->setCurrentIndex(0);
    // RedrawLog records each time the grid's redraw is switched off and on during the walk.
    RedrawLog log(t.grid());

    trigger("ExpandAllNodes");

    for (int r = 0; r < t.grid().rowCount(); ++r)
        ASSERT_FALSE(t.text(r).isEmpty()) << "placeholder left at row " << r;
    // Key 1 leads to sales, whose key 9 leads to support, whose key 9 leads back to sales. That
    // second sales row is marked as a duplicate and stops the walk.
    const int salesAgain = t.row({"1", "9", "9"});
    ASSERT_GE(salesAgain, 0);
    EXPECT_EQ(t.type(salesAgain), DuplicateHandler);
    EXPECT_EQ(t.grid().childCount(salesAgain), 0);
    EXPECT_FALSE(t.grid().isCollapsed(t.row({"1"})));
    EXPECT_TRUE(t.grid().isCollapsed(t.row({"0"})));
    EXPECT_GT(t.grid().childCount(t.row({"0"})), 0);
    // The walk neither loads the pane nor leaves anything switched: row 0 is shown at its end.
    EXPECT_EQ(handlerPage.loaded, QStringList{t.handlerId("openinggreetingch")});
    EXPECT_EQ(t.grid().row(), 0);
    EXPECT_FALSE(t.tree().ExpandAllInProgress());
    EXPECT_TRUE(t.grid().redraw());
    // Drawn once, when the walk is done.
    ASSERT_EQ(log.switches.size(), 2) << log.switches.join('|').toStdString();
    EXPECT_EQ(log.switches[0], "off");
    // Tab 1 of the pane is the call handler page, shown for the root.
    EXPECT_EQ(pane->currentIndex(), 1);
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();

    // Collapse all: the root and its first level, closed.
    trigger("CollapseNodes");
    // After Collapse all, each first-level row either has no children or holds only its
    // placeholder.
    for (int c = t.grid().firstChildRow(0); c >= 0; c = t.grid().nextSiblingRow(c))
        EXPECT_TRUE(t.type(c) != CallHandler && t.type(c) != Subscriber ? t.grid().childCount(c) == 0 : t.holdsPlaceholder(c))
            << t.text(c).toStdString();
    // Operator, sales, support, Farid and goodbye hold their placeholders.
    EXPECT_EQ(t.grid().rowCount(), 1 + t.grid().childCount(0) + 5);
    EXPECT_EQ(t.grid().row(), 0);
}

TEST_F(TreeCommandsTest, ExpandAllStopsAtTheRowLimitWithOneMessageAndAConsistentTree)
{
    // Every key of every handler leads to the next, so each level holds twelve times as many rows
    // and the walk must run into the grid's row limit.
    makeChain({"openinggreetingch", "salesch", "supportch", "operatorch", "goodbyech", "amoreno_ch"});

    trigger("ExpandAllNodes");

    EXPECT_EQ(t.messages(), QStringList{TreeDisplayCommands::expandAllLimitMessage()});
    EXPECT_LE(t.grid().rowCount(), OutlineGrid::MaxRows);
    // These bounds show that the grid was filled to within one expansion of MaxRows without going
    // past it.
    EXPECT_GT(t.grid().rowCount(), OutlineGrid::MaxRows - CallFlowTree::MostRowsOfOneExpansion);
    // Thirteen links per opened row: the twelve keys and the after-message link.
    expectConsistent(13); // twelve keys and the after-message link
    EXPECT_GT(lastPlaceholders, 0);
    EXPECT_EQ(t.grid().row(), 0);
    EXPECT_FALSE(t.tree().ExpandAllInProgress());
    EXPECT_TRUE(t.grid().redraw());

    // A second run has nothing it can open and says so again.
    t.messages().clear();
    // Nothing can open without passing the limit, so the same message appears once more.
    trigger("ExpandAllNodes");
    EXPECT_EQ(t.messages(), QStringList{TreeDisplayCommands::expandAllLimitMessage()});
}

TEST_F(TreeCommandsTest, ACancelledExpandAllLeavesAConsistentTree)
{
    makeChain({"openinggreetingch", "salesch", "supportch", "operatorch", "goodbyech", "amoreno_ch"});
    // The factory makes a new CancellingProgress(50) for each run, so this walk is cancelled at
    // its 50th progress update.
    t.f.program->treeCommands().setExpandAllProgress([] { return std::make_unique<CancellingProgress>(50); });

    trigger("ExpandAllNodes");

    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();
    // The cancelled walk stays well short of the full tree, yet every row it opened must be
    // complete.
    EXPECT_LT(t.grid().rowCount(), 5000);
    expectConsistent(13);
    EXPECT_GT(lastPlaceholders, 0);
    EXPECT_EQ(t.grid().row(), 0);
    EXPECT_FALSE(t.tree().ExpandAllInProgress());
    EXPECT_TRUE(t.grid().redraw());
}

TEST_F(TreeCommandsTest, RefreshShowsWhatAnotherConnectionChanged)
{
    // Kind 0 of the combo lists call handlers; the test checks that Refresh keeps that choice.
    auto* kinds = t.f.control<QComboBox>("cmbShowObjectType");
    kinds->setCurrentIndex(0);
    t.open({"1"});
    t.f.site.exec("UPDATE CallHandler SET TextName = 'Sales and Rentals' WHERE Alias = 'salesch'");
    // Key 9 of the opening greeting loses its destination, so after the refresh its row must show
    // as a leaf.
    t.f.site.exec("UPDATE MenuEntry SET Action = 1, ConversationName = NULL, DestinationObjectID = NULL WHERE Alias = '9' AND "
                  "ParentObjectID = (SELECT CallHandlerObjectID FROM CallHandler WHERE Alias = 'openinggreetingch')");

    trigger("RefreshDatabase");

    EXPECT_TRUE(t.text(t.row({"1"})).startsWith("1: Sales and Rentals")) << t.text(t.row({"1"})).toStdString();
    EXPECT_TRUE(t.holdsPlaceholder(t.row({"1"})));
    EXPECT_EQ(t.type(t.row({"9"})), Leaf);
    EXPECT_EQ(kinds->currentIndex(), 0);
    EXPECT_TRUE(listedNames().contains("Sales and Rentals"));
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();
}

// A writer that switched triggers off moves no change counter: File > Refresh, the user's own
// request to read again, shows its change all the same, in the tree and in the object list.
TEST_F(TreeCommandsTest, RefreshShowsWhatAWriterWithTriggersSwitchedOffChanged)
{
    t.f.control<QComboBox>("cmbShowObjectType")->setCurrentIndex(0);
    t.open({"1"});
    {
        // SQLITE_DBCONFIG_ENABLE_TRIGGER with 0 turns triggers off for this connection only; the
        // block closes it before the refresh.
        SqliteDb db(t.f.site.databasePath(), SqliteDb::Mode::ReadWrite);
        ASSERT_EQ(sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr), SQLITE_OK);
        db.execute("UPDATE CallHandler SET TextName = 'Sales Floor' WHERE Alias = 'salesch'");
    }
    trigger("RefreshDatabase");
    EXPECT_TRUE(t.text(t.row({"1"})).startsWith("1: Sales Floor")) << t.text(t.row({"1"})).toStdString();
    EXPECT_TRUE(listedNames().contains("Sales Floor"));
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();
}

// Another program that rebuilds the call handlers' table the usual way, or drops one of its
// triggers, leaves its change counter standing still; every later rename still shows on Refresh.
TEST_F(TreeCommandsTest, RefreshShowsChangesToATableWhoseCountingAnotherProgramTookAway)
{
    // The rebuild copies the table's own CREATE statement so that its columns and constraints stay
    // the same.
    const QString create = t.f.site.scalar("SELECT sql FROM sqlite_master WHERE name = 'CallHandler'").toText();
    ASSERT_TRUE(create.startsWith("CREATE TABLE CallHandler ")) << create.toStdString();
    const struct {
        const char* what;
        QString sql;
    } cases[] = {
        {"a rebuilt table", "PRAGMA legacy_alter_table = ON;" + QString(create).replace(13, 11, "CallHandler_new")
                                + ";INSERT INTO CallHandler_new SELECT * FROM CallHandler; DROP TABLE CallHandler;"
                                  "ALTER TABLE CallHandler_new RENAME TO CallHandler;"},
        {"a dropped trigger", "DROP TRIGGER CallHandler_CountedUPDATE"},
    };
    t.open({"1"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            SqliteDb db(t.f.site.databasePath(), SqliteDb::Mode::ReadWrite);
            // The first case's rebuild took the table's triggers away, so counting is installed
            // again on a short-lived connection before each case; the second case's DROP TRIGGER
            // needs the trigger to exist.
            ChangeTracking::install(db);
        }
        t.f.site.exec(c.sql);
        trigger("RefreshDatabase");
        // Two renames in a row, with a refresh after each, check every later change and not just
        // the first one after counting was taken away.
        for (const char* name : {"Sales and Rentals", "Sales Floor"}) {
            t.f.site.execute("UPDATE CallHandler SET TextName = ? WHERE Alias = 'salesch'", {Variant(name)});
            trigger("RefreshDatabase");
            EXPECT_TRUE(t.text(t.row({"1"})).startsWith(QStringLiteral("1: ") + name)) << t.text(t.row({"1"})).toStdString();
        }
    }
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();
}

TEST_F(TreeCommandsTest, SetAsNewTreeRootTakesCallHandlersAndSubscribersOnly)
{
    struct Case {
        QStringList path;
        QString root; // empty: refused
        qint16 rootType;
    };
    // An empty root marks a row the command must refuse; rootType is then unused.
    const Case cases[] = {
        {{"1"}, t.handlerId("salesch"), CallHandler},
        {{"5"}, ownHandlerId("fhaddad"), Subscriber},
        {{"1", "9", "9"}, t.handlerId("salesch"), CallHandler}, // a duplicate row becomes a normal root
        {{"3"}, QString(), 0},                                  // interview handler
        {{"4"}, QString(), 0},                                  // directory handler
        {{"8"}, QString(), 0},                                  // greetings administrator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        t.messages().clear();
        // Successful cases move the root, so every case starts again from the opening greeting.
        t.tree().setTreeRoot(t.handlerId("openinggreetingch"), CallHandler);
        t.rebuild();
        // Each prefix of the path is opened in turn, so a deep row such as 1/9/9 exists before it
        // is selected.
        for (int depth = 1; depth < c.path.size(); ++depth)
            t.open(c.path.mid(0, depth));
        const int row = t.row(c.path);
        ASSERT_GE(row, 0);
        t.grid().setRow(row);
        const int rowsBefore = t.grid().rowCount();

        t.f.program->treeCommands().PopUpSetAsTreeRoot_Click();

        if (c.root.isEmpty()) {
            EXPECT_EQ(t.messages(), QStringList{"Error! That object cannot be used as the tree root."});
            EXPECT_EQ(t.grid().rowCount(), rowsBefore);
            continue;
        }
        EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();
        EXPECT_EQ(t.objectId(0), c.root);
        EXPECT_EQ(t.type(0), c.rootType);
        EXPECT_EQ(t.tree().TreeRootObjectID(), c.root);
        EXPECT_EQ(t.tree().TreeRootNodeType(), c.rootType);
        // The new root's branches start closed.
        EXPECT_TRUE(t.holdsPlaceholder(t.row({"0"})));
    }
}

TEST_F(TreeCommandsTest, SetAsNewTreeRootOfAHandlerDeletedMeanwhileLeavesTheTree)
{
    const int row = t.row({"2"});
    t.grid().setRow(row);
    const QString supportId = t.handlerId("supportch");
    // The delete comes after the row is selected, so the tree still shows support while the
    // database no longer has it.
    t.f.site.exec("DELETE FROM CallHandler WHERE Alias = 'supportch'");
    const int rowsBefore = t.grid().rowCount();
    t.f.program->treeCommands().PopUpSetAsTreeRoot_Click();
    EXPECT_EQ(t.messages(), QStringList{"Error!  Could not find object in database:" + supportId});
    EXPECT_EQ(t.grid().rowCount(), rowsBefore);
    EXPECT_EQ(t.objectId(0), t.handlerId("openinggreetingch"));
}

TEST_F(TreeCommandsTest, LoadNewTreeStartsAtThePickedSubscriberOrCallHandler)
{
    struct Case {
        const char* item;
        QString id;
        qint16 type;
        int paneTab;
        QStringList* page;
    };
    // Subscriber roots go to pane tab 0 and call handler roots to tab 1; page points at the
    // recording page that must have loaded the root first.
    const Case cases[] = {
        {"SearchForSubscriber", ownHandlerId("gwhitfield"), Subscriber, 0, &subscriberPage.loaded},
        {"CreateNewCallHandler", t.handlerId("goodbyech"), CallHandler, 1, &handlerPage.loaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        if (c.type == Subscriber)
            dialogs.pickSubscriber(c.id, "Grace Whitfield");
        else
            dialogs.pickCallHandler(c.id, "Goodbye");
        handlerPage.loaded.clear();
        subscriberPage.loaded.clear();
        // The list is in front before each command, and the command must bring the tree forward.
        treeOrList->setCurrentIndex(1);

        trigger(c.item);

        EXPECT_EQ(t.objectId(0), c.id);
        EXPECT_EQ(t.type(0), c.type);
        EXPECT_EQ(t.tree().TreeRootObjectID(), c.id);
        EXPECT_EQ(t.grid().row(), 0);
        EXPECT_EQ(treeOrList->currentIndex(), 0);
        EXPECT_EQ(pane->currentIndex(), c.paneTab);
        EXPECT_EQ(c.page->value(0), c.id);
    }
    EXPECT_EQ(dialogs.shown, QStringList({"frmSubscriberSearch", "frmMakeNewCallHandler"}));
    // Only the call handler command passes a tab choice to its dialog, so exactly one is recorded.
    EXPECT_EQ(dialogs.tabs, std::vector{DialogOperations::GetCallHandlerTab::AsTheDialogHasIt});
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();
}

TEST_F(TreeCommandsTest, LoadNewTreeCancelledOrWithAnUnknownIdLeavesTheTree)
{
    // An id that no object of the demo site has.
    const QString unknown = "{00000000-0000-0000-0000-00000000BEEF}";
    struct Case {
        const char* item;
        bool cancel;
        QStringList messages;
    };
    const Case cases[] = {
        {"SearchForSubscriber", true, {}},
        {"CreateNewCallHandler", true, {}},
        {"SearchForSubscriber", false, {"Error, could not find subscirber handler:" + unknown}},
        {"CreateNewCallHandler",
         false,
         {"Error in CreateNewCallHandler_Click: Unable to find call handler by object ID=" + unknown}},
    };
    // The tree is never rebuilt in these cases, so one row count taken before the loop holds for
    // all four.
    const int rowsBefore = t.grid().rowCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        t.messages().clear();
        const bool search = QLatin1String(c.item) == QLatin1String("SearchForSubscriber");
        if (c.cancel)
            search ? dialogs.cancelSubscriberSearch() : dialogs.cancelCallHandler();
        else
            search ? dialogs.pickSubscriber(unknown) : dialogs.pickCallHandler(unknown);
        trigger(c.item);
        EXPECT_EQ(t.messages(), c.messages);
        EXPECT_EQ(t.grid().rowCount(), rowsBefore);
        EXPECT_EQ(t.objectId(0), t.handlerId("openinggreetingch"));
        EXPECT_EQ(t.tree().TreeRootObjectID(), t.handlerId("openinggreetingch"));
    }
}

TEST_F(TreeCommandsTest, ACallHandlerCreatedInTheDialogBecomesTheRootAndIsListed)
{
    auto* kinds = t.f.control<QComboBox>("cmbShowObjectType");
    kinds->setCurrentIndex(0);
    const QString newId = "{0000AAAA-1111-2222-3333-444455556666}";
    // The handler is inserted while the dialog is shown, so it exists only after the window last
    // read the database and must be read anew.
    dialogs.whileShown = [&] {
        t.f.site.execute("INSERT INTO CallHandler (CallHandlerObjectID, Alias, TextName, IsPrimary) VALUES (?, 'aaa_new', "
                         "'A New Handler', 0)",
                         {newId});
    };
    dialogs.pickCallHandler(newId, "A New Handler");
    trigger("CreateNewCallHandler");
    EXPECT_EQ(t.objectId(0), newId);
    EXPECT_EQ(t.text(0), "A New Handler");
    // The list, on kind 0, shows the new handler's alias in its first row.
    EXPECT_EQ(t.f.control<BoundGrid>("gridObjects")->rows().cell(0, 1).toText(), "aaa_new");
}

// Every command that builds the tree anew leaves its root row current and selected, as start-up
// does, wherever the focus was when it ran: the row shows the selection bar and a screen reader
// hears it selected, not only focused. The commands of the object list hand the focus from the
// list to the tree as they bring the tree to the front. Each loads the pane once, with the root.
TEST_F(TreeCommandsTest, EveryRebuildLeavesTheRootRowCurrentAndSelectedAndLoadsThePaneOnce)
{
    // Showing and activating the window lets focus changes and mouse clicks reach the real
    // widgets.
    t.f.window->show();
    t.f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.f.window));
    auto* view = t.f.control<OutlineGridView>("ATTree");
    auto* kinds = t.f.control<QComboBox>("cmbShowObjectType");
    auto* list = t.f.control<BoundGrid>("gridObjects");
    auto* references = t.f.control<BoundGrid>("gridCallHandlerReferences");
    // Queued work (the view following the grid's row) runs, and what it queues in turn.
    const auto settle = [] {
        QApplication::processEvents();
        QApplication::processEvents();
    };
    // Clicks aim at column 1 of a list entry, the alias column.
    const auto centreOfEntry = [&](BoundGrid* grid, int row) { return grid->visualRect(grid->rows().index(row, 1)).center(); };
    // Clicking the entry makes it the list's current row, which the list's commands then act on.
    // If the alias is not listed, the test records a failure and row 0 is used.
    const auto listEntry = [&](int kind, const QString& alias) {
        treeOrList->setCurrentIndex(1);
        kinds->setCurrentIndex(kind);
        settle();
        const BoundGridModel& rows = list->rows();
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.cell(r, 1).textOrEmpty() == alias) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOfEntry(list, r));
                return r;
            }
        ADD_FAILURE() << "not listed: " << alias.toStdString();
        return 0;
    };
    const auto choose = [&](const char* item) {
        settle();
        // The right click before must have opened a popup that holds the item; the item is clicked
        // in it as a user would.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* action = t.f.control<QAction>(item);
        ASSERT_TRUE(menu && menu->actions().contains(action)) << item;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    };
    const auto treeRowInFront = [&](const QStringList& path) {
        treeOrList->setCurrentIndex(0);
        settle();
        // Focus goes to the tree view before the row changes, so the command runs with focus on
        // the tree, not on the list.
        view->setFocus(Qt::MouseFocusReason);
        t.grid().setRow(t.row(path));
        settle();
    };
    // The list's commands act on the entry a click made current before.
    const auto doubleClickInList = [&] {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centreOfEntry(list, list->currentDataRow()));
    };
    const auto setAsRootFromList = [&](const char* item) {
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, centreOfEntry(list, list->currentDataRow()));
        choose(item);
    };
    const QString support = t.handlerId("supportch");
    const QString whitfield = ownHandlerId("gwhitfield");
    const QString sales = t.handlerId("salesch");
    const QString opening = t.handlerId("openinggreetingch");
    QString referring; // the handler whose reference is double-clicked
    QStringList paneLoads;
    QObject::connect(&t.f.program->pane(), &PropertyPane::objectLoaded, &t.f.program->pane(),
                     [&](const QString& id) { paneLoads << id; });

    struct Case {
        const char* command;
        std::function<void()> before; // what the administrator did first; none: nothing
        std::function<void()> run;
        // A reference, so the case for a double click on a reference reads referring after its
        // before step has filled it in, not the empty text it held when the array was built.
        const QString& root;
    };
    const Case cases[] = {
        {"double click in Call Handlers", [&] { listEntry(0, "supportch"); }, doubleClickInList, support},
        {"double click in Subscribers", [&] { listEntry(1, "gwhitfield"); }, doubleClickInList, whitfield},
        {"the handler list's Set as New Tree Root", [&] { listEntry(0, "supportch"); },
         [&] { setAsRootFromList("gridHandlerSetAsNewTreeRoot"); }, support},
        {"the subscriber list's Set as New Tree Root", [&] { listEntry(1, "gwhitfield"); },
         [&] { setAsRootFromList("gridSubscriberSetAsNewTreeRoot"); }, whitfield},
        {"Expand all after a re-root from the list",
         [&] {
             listEntry(0, "supportch");
             doubleClickInList();
         },
         [&] { trigger("ExpandAllNodes"); }, support},
        {"Collapse all after a re-root from the list",
         [&] {
             listEntry(1, "gwhitfield");
             doubleClickInList();
         },
         [&] { trigger("CollapseNodes"); }, whitfield},
        {"the tree's Set As New Tree Root",
         [&] {
             treeRowInFront({"0"});
             const QRect row = view->gridRowRect(t.row({"1"}));
             QTest::mouseClick(view->viewport(), Qt::RightButton, {}, row.center());
         },
         [&] { choose("PopUpSetAsTreeRoot"); }, sales},
        {"a double click on a reference",
         [&] {
             treeRowInFront({"0"});
             ASSERT_GT(references->rows().rowCount(), 0);
             QTest::mouseClick(references->viewport(), Qt::LeftButton, {}, centreOfEntry(references, 0));
             // The first reference row names the handler that the double click must make the root.
             referring = references->currentValue("CallHandlerObjectID").textOrEmpty();
         },
         [&] { QTest::mouseDClick(references->viewport(), Qt::LeftButton, {}, centreOfEntry(references, 0)); }, referring},
        {"a display option, switched off and on again",
         [&] {
             treeRowInFront({"1"});
             trigger("ShowIgnoreKey");
         },
         [&] { trigger("ShowIgnoreKey"); }, opening},
        {"Refresh database", [&] { treeRowInFront({"2"}); }, [&] { trigger("RefreshDatabase"); }, opening},
        {"Load new tree by the subscriber search from the list",
         [&] {
             listEntry(0, "goodbyech");
             dialogs.pickSubscriber(whitfield, "Grace Whitfield");
         },
         [&] { trigger("SearchForSubscriber"); }, whitfield},
        {"Load new tree with a call handler from the list",
         [&] {
             listEntry(1, "fhaddad");
             dialogs.pickCallHandler(support, "Support");
         },
         [&] { trigger("CreateNewCallHandler"); }, support},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // From the opening greeting's tree with another row current.
        t.tree().setTreeRoot(opening, CallHandler);
        t.rebuild();
        treeRowInFront({"3"});
        if (c.before) {
            c.before();
            settle();
        }
        // Loads caused by before are cleared, so only the command's own loads are counted.
        paneLoads.clear();

        c.run();
        settle();

        EXPECT_EQ(t.objectId(0), c.root);
        EXPECT_EQ(paneLoads, QStringList{c.root});
        EXPECT_EQ(treeOrList->currentIndex(), 0);
        EXPECT_EQ(t.grid().row(), 0);
        const QModelIndex root = view->gridModel().indexForRow(0);
        EXPECT_EQ(view->currentIndex().siblingAtColumn(0), root);
        // The selection model and the accessible table must agree that row 0, and only row 0, is
        // selected.
        EXPECT_TRUE(view->selectionModel()->isRowSelected(0, QModelIndex()));
        EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1);
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(view);
        ASSERT_TRUE(tree && tree->tableInterface());
        EXPECT_EQ(tree->tableInterface()->selectedRows(), QList<int>{0});
        QAccessibleInterface* cell = tree->tableInterface()->cellAt(0, 0);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->state().selected);
    }
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();
}

// A TreeFixture built without dialogs: both load-new-tree commands must do nothing and show no
// message.
TEST(TreeCommandsWithoutDialogs, LoadNewTreeDoesNothing)
{
    TreeFixture t;
    ASSERT_TRUE(t.load());
    const int rows = t.grid().rowCount();
    t.f.control<QAction>("SearchForSubscriber")->trigger();
    t.f.control<QAction>("CreateNewCallHandler")->trigger();
    EXPECT_EQ(t.grid().rowCount(), rows);
    EXPECT_TRUE(t.messages().isEmpty());
}

TEST(TreeCommandsMenus, TheItemsAreWhereTheAdministratorLooksForThem)
{
    TreeFixture t;
    auto* options = t.f.control<QMenu>("Options");
    QStringList captions;
    // Separators become "-" so the menu's layout can be compared as text.
    for (QAction* a : options->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Items from the sixth one on must be a separator followed by Expand all and Collapse all.
    EXPECT_EQ(captions.mid(5), QStringList({"-", "Expand all nodes", "Collapse all nodes"}));
    EXPECT_EQ(t.f.control<QAction>("RefreshDatabase")->shortcut(), QKeySequence(Qt::Key_F2));
    auto* startWith = t.f.control<QMenu>("StartTreeWith");
    EXPECT_EQ(startWith->title(), "&Load new tree starting with...");
    // The submenu holds exactly the two load commands, subscriber search first.
    EXPECT_EQ(startWith->actions(),
              QList<QAction*>({t.f.control<QAction>("SearchForSubscriber"), t.f.control<QAction>("CreateNewCallHandler")}));
}

} // namespace
