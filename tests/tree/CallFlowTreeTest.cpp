/*
 * Checks the call-flow tree that is built into an outline grid from a site's database through
 * TreeFixture. Each test changes the site's tables with SQL or setKey, either before load() or
 * before rebuild(). It then checks each row's text, node type, picture, hidden cells and outline
 * level, along with the messages and change-log lines that are produced. Loading builds a root row
 * and one closed row per link, and handlers and subscribers sit over an empty placeholder child
 * until opened. Opening a row replaces that placeholder with the row's own links, while the
 * display options, duplicate detection along the path and the row limit decide which rows exist.
 */
#include "data/ChangeLog.h"
#include "server/SiteWriter.h"
#include "tree/TreeFixture.h"

#include <QApplication>
#include <optional>

namespace {

using namespace TreeNodeType;

// One expected first-level row of the demo site. When placeholder is true, the row must be
// followed by an empty child row one level down and must count exactly one child.
struct ExpectedRow {
    const char* alias;
    const char* text;
    qint16 type;
    const char* picture;
    bool placeholder;
};

TEST(CallFlowTree, StartUpShowsTheOpeningGreetingWithItsFirstLevelClosedOverPlaceholders)
{
    // On the unchanged demo site, row 0 is the root handler, followed by 13 link rows in the order
    // 0-9, *, #, then AM.
    TreeFixture t;
    ASSERT_TRUE(t.load());
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();
    OutlineGrid& g = t.grid();
    // handlerId turns a handler alias into its object id, which is then compared with the ObjectID
    // cell and with the tree's recorded root.
    const QString opening = t.handlerId("openinggreetingch");

    EXPECT_EQ(t.text(0), "Opening Greeting");
    EXPECT_EQ(t.type(0), CallHandler);
    EXPECT_EQ(t.picture(0), "Handler");
    EXPECT_EQ(t.objectId(0), opening);
    EXPECT_EQ(g.outlineLevel(0), 0);
    EXPECT_FALSE(g.isCollapsed(0));
    // Every row, root or link, is expected at height 270.
    EXPECT_EQ(g.rowHeight(0), 270);
    // Only link rows carry an alias and an action; the root has neither.
    EXPECT_TRUE(g.cellText(0, TreeColumn::ChildAlias).isEmpty());
    EXPECT_TRUE(g.cellData(0, TreeColumn::Action).isEmpty());
    EXPECT_EQ(t.tree().TreeRootObjectID(), opening);
    EXPECT_EQ(t.tree().TreeRootNodeType(), CallHandler);

    const ExpectedRow rows[] = {
        {"0", "0: Operator - Ext:110 - (Ring Phone)", CallHandler, "Handler", true},
        {"1", "1: Sales - Ext:120 - (Greeting)", CallHandler, "Handler", true},
        {"2", "2: Support - Ext:130 - (Greeting)", CallHandler, "Handler", true},
        {"3", "3: Customer Feedback - Ext:300", Interviewer, "Interviewer", false},
        {"4", "4: Company Directory - Ext:400", DirectoryHandler, "AlphaDirectory", false},
        {"5", "5: Farid Haddad - Ext:2006 - (Ring Phone)", Subscriber, "Subscriber", true},
        {"6", "6: Ignore Key", Leaf, "Leaf", false},
        {"7", "7: Ignore Key", Leaf, "Leaf", false},
        {"8", "8: Route to Greetings Administrator", Leaf, "Leaf", false},
        {"9", "9: Goodbye - Ext:190 - (Greeting)", CallHandler, "Handler", true},
        {"*", "*: Route to Subscriber Sign In", Leaf, "Leaf", false},
        {"#", "#: Skip Greeting", Leaf, "Leaf", false},
        {"AM", "AM: Hang Up", Leaf, "Leaf", false},
    };
    // Starts at 1 because row 0 is the root. subtreeEnd jumps past a row's placeholder, so for
    // example row 1 (key 0) with its placeholder at row 2 gives 3, where key 1 is expected.
    int r = 1;
    for (const ExpectedRow& e : rows) {
        SCOPED_TRACE(e.alias);
        ASSERT_LT(r, g.rowCount());
        EXPECT_EQ(g.cellText(r, TreeColumn::ChildAlias), e.alias);
        EXPECT_EQ(t.text(r), e.text);
        EXPECT_EQ(t.type(r), e.type);
        EXPECT_EQ(t.picture(r), e.picture);
        EXPECT_EQ(g.outlineLevel(r), 1);
        EXPECT_EQ(g.rowHeight(r), 270);
        EXPECT_TRUE(g.isNode(r));
        EXPECT_TRUE(g.isCollapsed(r));
        EXPECT_EQ(t.holdsPlaceholder(r), e.placeholder);
        if (e.placeholder) {
            // The placeholder is a node row whose every cell has empty text, data and picture.
            EXPECT_EQ(g.outlineLevel(r + 1), 2);
            EXPECT_TRUE(g.isNode(r + 1));
            for (int c = 0; c < g.colCount(); ++c)
                EXPECT_TRUE(g.cellText(r + 1, c).isEmpty() && g.cellData(r + 1, c).isEmpty() && g.cellPicture(r + 1, c).isEmpty());
            EXPECT_EQ(g.childCount(r), 1);
        } else {
            EXPECT_EQ(g.childCount(r), 0);
        }
        r = g.subtreeEnd(r);
    }
    // Landing exactly on rowCount proves that no rows exist beyond the 13 expected ones.
    EXPECT_EQ(r, g.rowCount());
    EXPECT_EQ(g.row(), 0);
    EXPECT_TRUE(g.redraw());
    // After the load, the cache's call handler recordset stands on the root handler.
    EXPECT_EQ(t.state().cache.rsCallHandler.field("CallHandlerObjectID").toText(), opening);

    // The grid's columns, found by key, all but the first hidden.
    const std::pair<const char*, int> columns[] = {{"Main", 1365},     {"Conversation", 960}, {"Action", 960},
                                                   {"ObjectID", 1605}, {"NodeType", 960},     {"ChildAlias", 960}};
    // Six columns with fixed widths, found by key; only Main is visible.
    ASSERT_EQ(g.colCount(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(g.colKey(c), columns[c].first);
        EXPECT_EQ(g.colWidth(c), columns[c].second);
        EXPECT_EQ(g.colHidden(c), c != 0);
    }
}

// One key of the root pointed at each kind of destination: what its row shows.
TEST(CallFlowTree, EachKindOfLinkGetsItsRowTypePictureAndCells)
{
    TreeFixture t;
    // Removing this subscriber leaves his own handler (jpetrov_ch) pointing at a subscriber that
    // is gone, which is used below as an invalid link.
    t.f.site.exec("DELETE FROM Subscriber WHERE Alias = 'jpetrov'");
    ASSERT_TRUE(t.load());
    const Variant null = Variant::null();
    // An id that matches no object, used for the invalid-link cases.
    const QString missing = "{0BADBEEF-0000-0000-0000-000000000000}";
    const QString directory =
        t.f.site.scalar("SELECT NameLookupHandlerObjectID FROM NameLookupHandler WHERE Alias = 'companydirectory'").toText();
    const QString interview =
        t.f.site.scalar("SELECT InterviewHandlerObjectID FROM InterviewHandler WHERE Alias = 'customerfeedback'").toText();
    const QString sales = t.handlerId("salesch"), opening = t.handlerId("openinggreetingch");
    const QString alice = t.handlerId("amoreno_ch"), jonas = t.handlerId("jpetrov_ch");
    // The message expected when the conversation name is not one the builder recognises.
    const QString badConversation = "Error ExpandRow - Bad destionation conversation name";

    // action, conversation and destination are written to root key 6, and an empty destination is
    // written as null. The remaining fields are the expected row, where actionCell is the Action
    // cell's value (99 on invalid links) and message is the single expected log line, if any.
    struct Case {
        Variant action, conversation;
        QString destination;
        QString text;
        qint16 type;
        QString picture;
        int actionCell;
        QString objectId, conversationCell;
        QString message;
    };
    // Actions 0, 1, 4 and 5 give leaves named by the action alone, while action 2 routes by
    // conversation name. Names must match exactly ("phgreeting" fails), but the destination id is
    // found even when lowercased, as the interview case shows.
    const Case cases[] = {
        {0, null, {}, "6: Ignore Key", Leaf, "Leaf", 0, {}, {}, {}},
        {1, null, {}, "6: Hang Up", Leaf, "Leaf", 1, {}, {}, {}},
        {4, null, {}, "6: Take Message", Leaf, "Leaf", 4, {}, {}, {}},
        {5, null, {}, "6: Skip Greeting", Leaf, "Leaf", 5, {}, {}, {}},
        {2, "SubSignIn", {}, "6: Route to Subscriber Sign In", Leaf, "Leaf", 2, {}, "SubSignIn", {}},
        {2, "GreetingsAdministrator", {}, "6: Route to Greetings Administrator", Leaf, "Leaf", 2, {}, "GreetingsAdministrator", {}},
        {2, "AD", directory, "6: Company Directory - Ext:400", DirectoryHandler, "AlphaDirectory", 2, directory, "AD", {}},
        {2, "AD", missing, "6: Invalid Link!", InvalidLink, "InvalidLink", 99, {}, {}, {}},
        {2,
         "CHInterview",
         interview.toLower(),
         "6: Customer Feedback - Ext:300",
         Interviewer,
         "Interviewer",
         2,
         interview.toLower(),
         "CHInterview",
         {}},
        {2, "CHInterview", missing, "6: Invalid Link!", InvalidLink, "InvalidLink", 99, {}, {}, {}},
        {2, "PHGreeting", sales, "6: Sales - Ext:120 - (Greeting)", CallHandler, "Handler", 2, sales, "PHGreeting", {}},
        {2, "PHTransfer", sales, "6: Sales - Ext:120 - (Ring Phone)", CallHandler, "Handler", 2, sales, "PHTransfer", {}},
        {2, "PHTransfer", alice, "6: Alice Moreno - Ext:2001 - (Ring Phone)", Subscriber, "Subscriber", 2, alice, "PHTransfer", {}},
        {2, "PHGreeting", missing, "6: Invalid Link!", InvalidLink, "InvalidLink", 99, {}, {}, {}},
        {2, "PHGreeting", null.textOrEmpty(), "6: Invalid Link!", InvalidLink, "InvalidLink", 99, {}, {}, {}},
        // a subscriber's own handler whose subscriber is gone
        {2, "PHTransfer", jonas, "6: Invalid Link!", InvalidLink, "InvalidLink", 99, {}, {}, {}},
        // the root itself: already on the path, so a duplicate that never opens
        {2,
         "PHGreeting",
         opening,
         "6: Opening Greeting - Ext:(empty) - (Greeting)",
         DuplicateHandler,
         "Duplicate",
         2,
         opening,
         "PHGreeting",
         {}},
        {2, "Bogus", sales, "6: ", Leaf, "Leaf", 2, {}, "Bogus", badConversation},
        {2, "phgreeting", sales, "6: ", Leaf, "Leaf", 2, {}, "phgreeting", badConversation},
        {2, null, sales, "6: ", Leaf, "Leaf", 2, {}, {}, badConversation},
        // a link without an action is marked, not guessed
        {null, "PHGreeting", sales, "6: Invalid Link!", InvalidLink, "InvalidLink", 99, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + c.conversation.textOrEmpty().toStdString());
        // Each case rewrites key 6 and rebuilds the whole tree, so no row is carried over from the
        // previous case.
        t.setKey("openinggreetingch", "6", c.action, c.conversation, c.destination.isEmpty() ? null : Variant(c.destination));
        t.messages().clear();
        t.rebuild();
        // row() finds a row by its path of aliases from the root.
        const int r = t.row({"6"});
        ASSERT_GT(r, 0);
        EXPECT_EQ(t.text(r), c.text);
        EXPECT_EQ(t.type(r), c.type);
        EXPECT_EQ(t.picture(r), c.picture);
        EXPECT_EQ(t.grid().cellData(r, TreeColumn::Action).toInt16(), c.actionCell);
        EXPECT_EQ(t.objectId(r), c.objectId);
        EXPECT_EQ(t.grid().cellText(r, TreeColumn::Conversation), c.conversationCell);
        // A placeholder follows only a CallHandler or Subscriber row; duplicates, invalid links
        // and leaves get none.
        EXPECT_EQ(t.holdsPlaceholder(r), c.type == CallHandler || c.type == Subscriber);
        EXPECT_EQ(t.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // A bad key 6 never costs the root its other rows: there are still 13 either way.
        EXPECT_EQ(t.childAliases(0).size(), 13) << "the other links keep their rows";
    }
}

TEST(CallFlowTree, AnActionOutsideTheKnownCodesEndsTheHandlersRowsThere)
{
    // Actions that are neither the leaf codes nor the routing code: 3, 6, and values below and
    // above the range.
    for (const int action : {3, -1, 6, 70000}) {
        SCOPED_TRACE(action);
        TreeFixture t;
        // The key is set before load so that the very first build meets the bad action.
        t.setKey("openinggreetingch", "6", action, Variant::null(), Variant::null());
        ASSERT_TRUE(t.load());
        EXPECT_EQ(t.messages(), QStringList{"Error in ExpandRow function - bad action value passed in"});
        // The root's rows stop just before key 6; the later keys 7 through AM get no row, and the
        // message is logged once.
        EXPECT_EQ(t.childAliases(0), QStringList({"0", "1", "2", "3", "4", "5"}));
        EXPECT_TRUE(t.grid().redraw());
        EXPECT_EQ(t.grid().row(), 0);
        // the rows that are there still open
        const int sales = t.open({"1"});
        // The error stays with that one handler: sales still opens to all 13 links.
        EXPECT_EQ(t.childAliases(sales).size(), 13);
    }
}

TEST(CallFlowTree, DisplayOptionsDecideWhichLinksGetRows)
{
    struct Case {
        bool ignoreKey, noLeafs, afterMessage, afterGreeting;
        QStringList aliases;
    };
    // Keys 0-2 and 9 lead to handlers, 5 to a subscriber, 3 and 4 to an interview and a directory
    // handler; 6 is ignored, 7 an invalid directory link, 8 an invalid handler link.
    const QStringList keys = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "#"};
    // The greeting aliases in the fixed order their rows take.
    const QStringList greetings = {"STD", "OFF", "ALT", "INT", "BSY", "ERR"};
    // ShowIgnoreKey off drops key 6 and ShowAfterMessageLinks off drops AM. ShowNoLeafs keeps only
    // handler, subscriber and invalid handler links: 8 stays, while 3, 4, the invalid directory
    // link 7 and the hang-up greetings go.
    const Case cases[] = {
        {true, false, true, false, keys + QStringList{"AM"}},
        {false, false, true, false, {"0", "1", "2", "3", "4", "5", "7", "8", "9", "*", "#", "AM"}},
        {true, false, false, false, keys},
        {true, false, true, true, keys + greetings + QStringList{"AM"}},
        {true, true, true, false, {"0", "1", "2", "5", "8", "9"}},
        {false, true, false, true, {"0", "1", "2", "5", "8", "9", "STD", "ERR"}},
    };
    TreeFixture t;
    // Key 7 becomes an invalid directory link and key 8 an invalid handler link, so the options
    // can tell the two apart.
    t.setKey("openinggreetingch", "7", 2, "AD", "{0BADBEEF-0000-0000-0000-000000000000}");
    t.setKey("openinggreetingch", "8", 2, "PHTransfer", "{0BADBEEF-0000-0000-0000-000000000001}");
    ASSERT_TRUE(t.load());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aliases.join(' ').toStdString());
        // The options are changed between rebuilds on the same fixture, so each case also checks
        // that nothing sticks from the previous combination.
        t.option("ShowIgnoreKey")->setChecked(c.ignoreKey);
        t.option("ShowNoLeafs")->setChecked(c.noLeafs);
        t.option("ShowAfterMessageLinks")->setChecked(c.afterMessage);
        t.option("ShowAfterGreetingLinks")->setChecked(c.afterGreeting);
        t.rebuild();
        EXPECT_EQ(t.childAliases(0), c.aliases);
        // The invalid handler link keeps its row under every combination tested.
        EXPECT_EQ(t.type(t.row({"8"})), InvalidLink);
        if (c.afterGreeting) {
            // greetings come in their fixed order, not in the database's (Standard, Off Hours, Busy, ...)
            EXPECT_EQ(t.text(t.row({"STD"})), "STD: Operator - Ext:110 - (Ring Phone)");
            EXPECT_EQ(t.text(t.row({"ERR"})), "ERR: Operator - Ext:110 - (Ring Phone)");
            if (!c.noLeafs) {
                EXPECT_EQ(t.text(t.row({"ALT"})), "ALT: Hang Up");
            }
        }
        // the options hold for every row built later, not only the root's
        const int sales = t.open({"1"});
        EXPECT_EQ(t.childAliases(sales).contains("STD"), c.afterGreeting && !c.noLeafs); // sales' greetings take messages
        EXPECT_EQ(t.childAliases(sales).contains("AM"), c.afterMessage);
        // Sales' key 4 appears only when ignored keys are shown and leaves are not hidden.
        EXPECT_EQ(t.childAliases(sales).contains("4"), c.ignoreKey && !c.noLeafs);
    }
    // No combination of options logs anything.
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();
}

TEST(CallFlowTree, OpeningARowBuildsItsLinksRightBelowItAndLeavesTheCacheOnThePanesObject)
{
    TreeFixture t;
    ASSERT_TRUE(t.load());
    OutlineGrid& g = t.grid();
    RecordsetCache& cache = t.state().cache;
    const QString sales = t.handlerId("salesch");
    // The cache stands on another handler than the one opened, as after selecting a row.
    cache.rsCallHandler.moveFirst();
    cache.rsCallHandler.find("Alias", "goodbyech");
    // The current row is also moved away from the row about to be opened.
    g.setRow(t.row({"9"}));

    // Kept to work out the row count after sales is opened.
    const int before = g.rowCount();
    const int salesRow = t.open({"1"});
    const QStringList aliases = t.childAliases(salesRow);
    EXPECT_EQ(aliases, QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "#", "AM"}));
    const std::pair<const char*, const char*> texts[] = {
        {"0", "0: Operator - Ext:110 - (Ring Phone)"},
        {"1", "1: Ben Carter - Ext:2002 - (Ring Phone)"},
        {"2", "2: Chloe Novak - Ext:2003 - (Ring Phone)"},
        {"3", "3: Isabel Ferreira - Ext:2009 - (Greeting)"},
        {"7", "7: Invalid Link!"},
        {"9", "9: Support - Ext:130 - (Greeting)"},
        {"AM", "AM: Goodbye - Ext:190 - (Greeting)"},
    };
    for (const auto& [alias, text] : texts)
        EXPECT_EQ(t.text(t.row({"1", alias})), text);
    // Each new row one level down, closed; handlers and subscribers over their placeholder.
    for (int r = salesRow + 1; r < g.subtreeEnd(salesRow); ++r) {
        EXPECT_TRUE(g.isCollapsed(r)) << r;
        EXPECT_EQ(g.outlineLevel(r), t.text(r).isEmpty() ? 3 : 2) << r;
    }
    EXPECT_EQ(g.rowCount(), before - 1 + 13 + 6); // the placeholder went; 13 links, 6 of them with placeholders
    EXPECT_EQ(t.text(g.subtreeEnd(salesRow)), "2: Support - Ext:130 - (Greeting)") << "the next sibling follows the new rows";
    // Opening makes the opened row current and turns drawing back on.
    EXPECT_EQ(g.row(), salesRow);
    EXPECT_TRUE(g.redraw());
    // The opened row became current and the pane shows it: the cache stands on its handler, and
    // the build's filter of the keys is not left behind.
    EXPECT_EQ(cache.rsCallHandler.field("Alias").toText(), "salesch");
    // The filter the build put on the menu entry recordset has been removed.
    EXPECT_TRUE(cache.rsMenuentry.filter().empty());
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();

    // A row opened once has no placeholder left: closing and opening it again builds nothing.
    EXPECT_FALSE(t.holdsPlaceholder(salesRow));
    // Opening a row that is not a call handler or subscriber is refused and changes nothing.
    const int rows = g.rowCount();
    // Row "3" is an interviewer row; ExpandRow takes the row number as a qint16.
    t.tree().ExpandRow(static_cast<qint16>(t.row({"3"})));
    EXPECT_EQ(t.messages(), QStringList{"error!  Unknown node type passed to node builder routine:"});
    // The refused opening adds no rows and leaves drawing on.
    EXPECT_EQ(g.rowCount(), rows);
    EXPECT_TRUE(g.redraw());
}

// Building a branch looks every destination up in the cache; opening the row the pane already
// shows leaves each recordset on the row and under the filter the pane's load left it on, whatever
// kinds of object the branch leads to.
TEST(CallFlowTree, OpeningTheCurrentRowLeavesEveryRecordsetWhereThePaneLeftIt)
{
    TreeFixture t;
    // Sales gets an interview link and a directory link, so that opening it looks up those
    // recordsets as well.
    t.setKey("salesch", "5", 2, "CHInterview",
             t.f.site.scalar("SELECT InterviewHandlerObjectID FROM InterviewHandler WHERE Alias = "
                             "'customerfeedback'"));
    // The directory handler is simply the first one the query returns; no alias is given.
    t.setKey("salesch", "6", 2, "AD", t.f.site.scalar("SELECT NameLookupHandlerObjectID FROM NameLookupHandler"));
    ASSERT_TRUE(t.load());
    RecordsetCache& cache = t.state().cache;
    const int sales = t.row({"1"});
    t.grid().setRow(sales);
    // Runs whatever selecting the row set off through the event loop, so the positions recorded
    // next are the ones the pane left.
    QApplication::processEvents();
    // For each of the six recordsets, records the first field of the current record (or "(end)" at
    // end of file) together with the first filter's value. Comparing two snapshots therefore
    // catches both a moved record and a leftover filter.
    const auto where = [&] {
        QStringList places;
        for (Recordset* rs : {&cache.rsCallHandler, &cache.rsSubscriber, &cache.rsInterviewHandler, &cache.rsNameLookupHandler,
                              &cache.rsMenuentry, &cache.rsMessagingRule}) {
            const QString filter = rs->filter().empty() ? QString() : rs->filter().front().value.textOrEmpty();
            places << (rs->isEOF() ? QString("(end)") : rs->field(0).textOrEmpty()) + " " + filter;
        }
        return places;
    };
    const QStringList before = where();

    // Opens by row number rather than by alias path.
    t.open(sales);
    EXPECT_EQ(t.childAliases(sales).size(), 13);
    EXPECT_EQ(where(), before);
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();
}

TEST(CallFlowTree, CyclesEndInDuplicatesThatNeverOpen)
{
    TreeFixture t;
    // Sales and support lead to each other; support leads back to the root as well.
    t.setKey("supportch", "8", 2, "PHGreeting", t.handlerId("openinggreetingch"));
    // Farid's own handler rings Farid: a subscriber reached again below itself.
    t.setKey("fhaddad_ch", "1", 2, "PHTransfer", t.handlerId("fhaddad_ch"));
    // Links to a handler carry its object type, as the action popup reads it.
    t.f.site.exec("UPDATE MenuEntry SET DestinationObjectIDType = 3 WHERE ConversationName IN ('PHGreeting', 'PHTransfer')");
    ASSERT_TRUE(t.load());

    // The path root, 1 (sales), 9 (support), 9 leads to sales again. Because sales is already on
    // that path, the row is a duplicate.
    t.open({"1"});
    t.open({"1", "9"});
    const int salesAgain = t.row({"1", "9", "9"});
    EXPECT_EQ(t.text(salesAgain), "9: Sales - Ext:120 - (Greeting)");
    EXPECT_EQ(t.type(salesAgain), DuplicateHandler);
    EXPECT_EQ(t.picture(salesAgain), "Duplicate");
    EXPECT_FALSE(t.holdsPlaceholder(salesAgain));
    // Support's key 8, set above to the root, is also on the path and keeps the root's object id.
    const int rootAgain = t.row({"1", "9", "8"});
    EXPECT_EQ(t.type(rootAgain), DuplicateHandler);
    EXPECT_EQ(t.objectId(rootAgain), t.handlerId("openinggreetingch"));
    // Opening support directly below the root is no duplicate: the test follows the path only.
    EXPECT_EQ(t.type(t.row({"2"})), CallHandler);

    // Root key 5 is Farid; his own key 1 rings him again below himself.
    t.open({"5"});
    const int faridAgain = t.row({"5", "1"});
    EXPECT_EQ(t.text(faridAgain), "1: Farid Haddad - Ext:2006 - (Ring Phone)");
    EXPECT_EQ(t.type(faridAgain), DuplicateSubscriber);
    EXPECT_EQ(t.picture(faridAgain), "Duplicate");
    EXPECT_FALSE(t.holdsPlaceholder(faridAgain));

    // Duplicates refuse to open.
    t.messages().clear();
    const int rows = t.grid().rowCount();
    // Opening a duplicate is refused with the same message as any other unknown node type, and the
    // row count is unchanged.
    t.tree().ExpandRow(static_cast<qint16>(faridAgain));
    EXPECT_EQ(t.messages(), QStringList{"error!  Unknown node type passed to node builder routine:"});
    EXPECT_EQ(t.grid().rowCount(), rows);
}

TEST(CallFlowTree, ASubscribersOwnHandlerIsTheSubscriberWhereverItIsReached)
{
    TreeFixture t;
    const QString farid = t.handlerId("fhaddad_ch");
    // Farid's handler rings the operator, whose key 3 leads to Farid's handler again.
    t.setKey("operatorch", "3", 2, "PHGreeting", farid);
    ASSERT_TRUE(t.load());
    t.open({"5"});
    t.open({"5", "0"});
    const int back = t.row({"5", "0", "3"});
    // Reached by greeting, the row still reads "(Greeting)" but is typed as a duplicate
    // subscriber, because the handler is Farid's own.
    EXPECT_EQ(t.text(back), "3: Farid Haddad - Ext:2006 - (Greeting)");
    EXPECT_EQ(t.type(back), DuplicateSubscriber);

    // Started at Farid's own handler, the root is the subscriber whatever type the caller passes,
    // and the handler reached below it is that subscriber again.
    for (const qint16 passed : {CallHandler, DuplicateHandler, DuplicateSubscriber}) {
        // Empties the grid so that AddNewNode builds its root at row 0.
        t.grid().setRowCount(0);
        // The id is lowercased: it is still found, and the tree keeps the id in the form it was
        // passed.
        t.tree().AddNewNode(farid.toLower(), passed);
        // The root row shows the bare name, with no alias, extension or conversation.
        EXPECT_EQ(t.text(0), "Farid Haddad");
        EXPECT_EQ(t.type(0), Subscriber);
        EXPECT_EQ(t.picture(0), "Subscriber");
        EXPECT_EQ(t.tree().TreeRootNodeType(), Subscriber);
        EXPECT_EQ(t.tree().TreeRootObjectID(), farid.toLower());
        EXPECT_EQ(t.text(t.row({"AM"})), "AM: Goodbye - Ext:190 - (Greeting)");
        t.open({"0"});
        // Within the loop, reaching the operator's key 3 again shows that the new root counts as
        // the subscriber on the path.
        EXPECT_EQ(t.type(t.row({"0", "3"})), DuplicateSubscriber);
    }
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();
}

// Opens every row that holds its placeholder, depth first, as "Expand all nodes" walks the tree.
int expandEverything(TreeFixture& t, int limit = 100000)
{
    int opened = 0;
    // Opening inserts rows right after r, and rowCount is read on every pass, so the new rows are
    // visited next and the walk is depth first. The last row can never hold a placeholder because
    // nothing follows it. limit caps the number of openings.
    for (int r = 1; r < t.grid().rowCount() - 1 && opened < limit; ++r) {
        if (t.holdsPlaceholder(r)) {
            t.open(r);
            ++opened;
        }
    }
    return opened;
}

TEST(CallFlowTree, OpeningEverythingEndsOnTheDemoSite)
{
    TreeFixture t;
    ASSERT_TRUE(t.load());
    t.option("ShowAfterGreetingLinks")->setChecked(true);
    t.rebuild();
    // The walk is bracketed the way "Expand all nodes" brackets it.
    t.tree().setExpandAllInProgress(true);
    const int opened = expandEverything(t);
    t.tree().setExpandAllInProgress(false);
    // More than 20 openings but fewer than 5000 rows: the walk ends because repeated handlers
    // become duplicates that never open.
    EXPECT_GT(opened, 20);
    EXPECT_LT(t.grid().rowCount(), 5000);
    // Every row below the root has text, so no placeholder was left unopened.
    for (int r = 1; r < t.grid().rowCount(); ++r)
        ASSERT_FALSE(t.text(r).isEmpty()) << "a placeholder is left at row " << r;
    // The dangling links of the demo site show as invalid, its cycle as duplicates.
    int invalid = 0, duplicates = 0;
    for (int r = 1; r < t.grid().rowCount(); ++r) {
        invalid += t.type(r) == InvalidLink;
        duplicates += t.type(r) == DuplicateHandler || t.type(r) == DuplicateSubscriber;
    }
    EXPECT_GT(invalid, 0);
    EXPECT_GT(duplicates, 0);
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();
}

TEST(CallFlowTree, AMissingMenuEntryIsLoggedAndSkipped)
{
    TreeFixture t;
    // Removes the root's menu entries for keys 7 and #.
    t.f.site.exec("DELETE FROM MenuEntry WHERE Alias IN ('7', '#') AND ParentObjectID = (SELECT CallHandlerObjectID FROM "
                  "CallHandler WHERE Alias = 'openinggreetingch')");
    ASSERT_TRUE(t.load());
    EXPECT_EQ(t.childAliases(0), QStringList({"0", "1", "2", "3", "4", "5", "6", "8", "9", "*", "AM"}));
    // The missing entries reach only the change log, not the message list.
    EXPECT_TRUE(t.messages().isEmpty());
    const QDateTime now = t.f.clock.now();
    const QString skipping = "     Skipping this menu entry and moving to the next.  Please contact Pellworth Labs support";
    const QString missing = "(error) Could not find menu entry referenced in database.  Missing menu#: ";
    // Each missing entry gives a "missing" line followed by a "skipping" line, each stamped with
    // the fixture clock's time and joined by CRLF, in key order.
    const QString expected = ChangeLogLine(now, missing + "7") + "\r\n" + ChangeLogLine(now, skipping) + "\r\n"
                             + ChangeLogLine(now, missing + "11") + "\r\n" + ChangeLogLine(now, skipping) + "\r\n";
    EXPECT_TRUE(t.changeLog().contains(expected)) << t.changeLog().toStdString();
}

TEST(CallFlowTree, AHandlerWithoutGreetingsSaysSoOncePerGreeting)
{
    TreeFixture t;
    // The root loses all of its greetings, and sales loses only its Busy greeting.
    t.f.site.exec("DELETE FROM MessagingRule WHERE ParentObjectID = (SELECT CallHandlerObjectID FROM CallHandler WHERE Alias = "
                  "'openinggreetingch')");
    t.f.site.exec("DELETE FROM MessagingRule WHERE Alias = 'Busy' AND ParentObjectID = (SELECT CallHandlerObjectID FROM "
                  "CallHandler WHERE Alias = 'salesch')");
    ASSERT_TRUE(t.load());
    t.option("ShowAfterGreetingLinks")->setChecked(true);
    t.rebuild();
    const QString noRules = "Could not find any messaging rules for the selected call handler!  Contact QSD for help.";
    // The pane, showing the root each time it is selected, misses each greeting as well.
    const QStringList paneMisses(6, "Error in LoadTabInfo, could not find messaging rule");
    // The load's pane misses six greetings on the root. The rebuild with greetings shown then
    // reports "no rules" once per greeting, and the pane misses six again.
    EXPECT_EQ(t.messages(), paneMisses + QStringList(6, noRules) + paneMisses);
    // The root keeps its 12 key rows and AM; only the greeting rows are absent.
    EXPECT_EQ(t.childAliases(0).size(), 13);
    EXPECT_FALSE(t.childAliases(0).contains("STD"));
    // A single missing greeting just has no row.
    t.messages().clear();
    const int sales = t.open({"1"});
    // Past the 12 key rows come the greetings without BSY, then AM.
    EXPECT_EQ(t.childAliases(sales).mid(12), QStringList({"STD", "OFF", "ALT", "INT", "ERR", "AM"}));
    EXPECT_EQ(t.messages(), paneMisses.mid(0, 1)) << "only the pane, showing the handler, misses it";
}

TEST(CallFlowTree, NullLinkColumnsNeverStopTheTree)
{
    TreeFixture t;
    const Variant null = Variant::null();
    // Key 6 has every link column null.
    t.setKey("openinggreetingch", "6", null, null, null);
    // Keys 7 and 8 have an action and a conversation but no destination id.
    t.setKey("openinggreetingch", "7", 2, "PHTransfer", null);
    t.setKey("openinggreetingch", "8", 2, "AD", null);
    t.f.site.exec("UPDATE CallHandler SET AfterMessageAction = NULL, AfterMessageConversation = NULL, AfterMessageObjectID = NULL "
                  "WHERE Alias = 'openinggreetingch'");
    t.f.site.exec("UPDATE CallHandler SET TextName = NULL WHERE Alias = 'salesch'");
    t.f.site.exec("UPDATE InterviewHandler SET TextName = NULL WHERE Alias = 'customerfeedback'");
    // Farid's handler no longer names its subscriber, so key 5 becomes invalid.
    t.f.site.exec("UPDATE CallHandler SET RecipientObjectID = NULL WHERE Alias = 'fhaddad_ch'");
    t.f.site.exec("UPDATE CallHandler SET AfterMessageAction = 2, AfterMessageConversation = 'PHGreeting', "
                  "AfterMessageObjectID = NULL WHERE Alias = 'supportch'");
    // Without extension ids, the operator's row shows "Ext:(empty)".
    t.f.site.exec(
        "DELETE FROM DTMFAccessID WHERE ParentObjectID = (SELECT CallHandlerObjectID FROM CallHandler WHERE Alias = 'operatorch')");
    // The root's Standard greeting has no action, so STD becomes invalid.
    t.f.site.exec("UPDATE MessagingRule SET Action = NULL WHERE Alias = 'Standard' AND ParentObjectID = "
                  "(SELECT CallHandlerObjectID FROM CallHandler WHERE Alias = 'openinggreetingch')");
    ASSERT_TRUE(t.load());
    t.option("ShowAfterGreetingLinks")->setChecked(true);
    t.rebuild();
    // None of these nulls produces a message.
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();
    EXPECT_EQ(t.text(t.row({"0"})), "0: Operator - Ext:(empty) - (Ring Phone)");
    EXPECT_EQ(t.text(t.row({"1"})), "1:  - (Greeting)") << "a Null name leaves the name out";
    EXPECT_EQ(t.type(t.row({"1"})), CallHandler);
    // A null interviewer name leaves nothing after the alias, not even the extension.
    EXPECT_EQ(t.text(t.row({"3"})), "3: ");
    EXPECT_EQ(t.type(t.row({"3"})), Interviewer);
    // Null actions, null destinations, a null subscriber and a null greeting action all turn into
    // invalid links with the same text.
    for (const char* alias : {"5", "6", "7", "8", "STD", "AM"}) {
        EXPECT_EQ(t.type(t.row({alias})), InvalidLink) << alias;
        EXPECT_EQ(t.text(t.row({alias})), QString(alias) + ": Invalid Link!");
    }
    t.open({"1"});
    // Sales still opens even though its name is null, and its own links build normally.
    EXPECT_EQ(t.text(t.row({"1", "AM"})), "AM: Goodbye - Ext:190 - (Greeting)");
    t.open({"2"});
    // Support's after-message link has action 2 and PHGreeting but a null object id, so it is an
    // invalid link.
    EXPECT_EQ(t.type(t.row({"2", "AM"})), InvalidLink);
    EXPECT_TRUE(t.messages().isEmpty()) << t.messages().join('|').toStdString();
}

TEST(CallFlowTree, ARowWhoseObjectIsGoneOpensToAMessage)
{
    TreeFixture t;
    ASSERT_TRUE(t.load());
    const QString sales = t.handlerId("salesch");
    t.f.site.exec("DELETE FROM CallHandler WHERE Alias = 'salesch'");
    // Requeries the cache so that it no longer holds sales either.
    t.state().cache.RequeryAllRecordsets();
    const int rows = t.grid().rowCount();
    const int salesRow = t.open({"1"});
    // The builder reports the missing handler first, then the pane reports it while showing the
    // row.
    EXPECT_EQ(t.messages(), QStringList({"Error, could not find handler in database:" + sales,
                                         "Error in LoadTabInfo. could not find handler reference:" + sales}));
    // The placeholder is removed and nothing replaces it, so there is one row fewer.
    EXPECT_EQ(t.grid().rowCount(), rows - 1);
    // The row still becomes current, and drawing is back on.
    EXPECT_EQ(t.grid().row(), salesRow);
    EXPECT_TRUE(t.grid().redraw());
}

// The root's expansion runs inside the root's own build: the view is drawn once, with the first
// level shown and row 0 current, and the closing of new rows never reads as the user's.
TEST(CallFlowTree, ARebuildDrawsOnceWhenTheTreeIsComplete)
{
    TreeFixture t;
    ASSERT_TRUE(t.load());
    // RedrawLog records each time the grid's drawing is switched off or on.
    RedrawLog log(t.grid());
    t.rebuild();
    // Exactly one "off" and one "on", and the "on" comes at row 0.
    EXPECT_EQ(log.switches, QStringList({"off", "on at row 0"}));
    EXPECT_EQ(t.childAliases(0).size(), 13);
    // The first-level rows are still closed over their placeholders after the single draw.
    EXPECT_TRUE(t.holdsPlaceholder(t.row({"1"})));
}

TEST(CallFlowTree, ARootThatCannotBeFoundAddsNothing)
{
    const QString missing = "{0BADBEEF-0000-0000-0000-000000000000}";
    struct Case {
        const char* sql;
        const char* handler; // null: an id that is nowhere
        QString message;
    };
    // "SELECT 1" changes nothing, so the missing id simply exists nowhere. The second case deletes
    // the subscriber, so his own handler exists while its subscriber does not.
    const Case cases[] = {
        {"SELECT 1", nullptr, "Could not find CallHandlerObjectID:" + missing},
        {"DELETE FROM Subscriber WHERE Alias = 'jpetrov'", "jpetrov_ch", "Could not find subsriber in database!"},
    };
    for (const Case& c : cases) {
        TreeFixture t;
        t.f.site.exec(c.sql);
        ASSERT_TRUE(t.load());
        // With the grid emptied, any row the call added would show in rowCount.
        t.grid().setRowCount(0);
        const QString rootBefore = t.tree().TreeRootObjectID();
        t.tree().AddNewNode(c.handler ? t.handlerId(c.handler) : missing, Subscriber);
        EXPECT_EQ(t.messages(), QStringList{c.message});
        EXPECT_EQ(t.grid().rowCount(), 0);
        EXPECT_TRUE(t.grid().redraw());
        // A failed root leaves the tree's recorded root as it was.
        EXPECT_EQ(t.tree().TreeRootObjectID(), rootBefore);
    }
}

TEST(CallFlowTree, ARootWithoutANameIsReportedAndStillBuilt)
{
    TreeFixture t;
    t.f.site.exec("UPDATE CallHandler SET TextName = NULL WHERE Alias = 'openinggreetingch'");
    ASSERT_TRUE(t.load());
    // The null name is reported, but the root is still built with empty text and all 13 of its
    // links.
    EXPECT_EQ(t.messages(), QStringList{"Error in AddNewNode:Invalid use of Null"});
    EXPECT_EQ(t.text(0), "");
    EXPECT_EQ(t.type(0), CallHandler);
    EXPECT_EQ(t.childAliases(0).size(), 13);
    EXPECT_TRUE(t.grid().redraw());
}

TEST(CallFlowTree, AnotherRootIsAppendedAfterTheRowsThatAreThere)
{
    TreeFixture t;
    ASSERT_TRUE(t.load());
    const int rows = t.grid().rowCount();
    // The second root goes after the existing rows at level 0, while the tree's recorded root and
    // the current row stay on the first root.
    t.tree().AddNewNode(t.handlerId("goodbyech"), CallHandler);
    EXPECT_EQ(t.text(rows), "Goodbye");
    EXPECT_EQ(t.grid().outlineLevel(rows), 0);
    EXPECT_EQ(t.tree().TreeRootObjectID(), t.handlerId("openinggreetingch"));
    EXPECT_EQ(t.grid().row(), 0);
}

// A site whose menus nest deep enough to pass the row limit when everything is opened.
TEST(CallFlowTreeLargeTest, TheRowLimitStopsAnExpansionAndIsToldOncePerOpeningOrWalk)
{
    // Uses a generated site large enough for full expansion to reach the grid's row limit.
    TreeFixture t;
    LargeSiteSizes sizes;
    sizes.subscribers = 500;
    sizes.callHandlers = 2500;
    sizes.interviewHandlers = 5;
    sizes.directoryHandlers = 2;
    sizes.distributionLists = 0;
    // The demo site is deleted and a generated site is written in its place before load.
    QDir(t.f.site.rootPath()).removeRecursively();
    writeLargeSite(t.f.site.rootPath(), sizes);
    ASSERT_TRUE(t.load());
    OutlineGrid& g = t.grid();
    const QString full = CallFlowTree::rowLimitMessage();
    const QStringList links = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "#", "AM"};

    // The user opens row after row until one expansion stops at the limit: the rows that fit are
    // there, in order.
    int stopped = -1;
    // Stops as soon as any message appears; stopped is the last row opened, which is the one whose
    // expansion reached the limit.
    for (int r = 1; r < g.rowCount() - 1 && t.messages().isEmpty(); ++r) {
        if (t.holdsPlaceholder(r)) {
            t.open(r);
            stopped = r;
        }
    }
    ASSERT_EQ(t.messages(), QStringList{full});
    // The grid ends at the limit or one row short of it.
    EXPECT_LE(g.rowCount(), OutlineGrid::MaxRows);
    EXPECT_GE(g.rowCount(), OutlineGrid::MaxRows - 1);
    const QStringList built = t.childAliases(stopped);
    // The rows that fit are a prefix of the usual link order, and at least one link is cut off.
    EXPECT_EQ(built, links.mid(0, built.size()));
    EXPECT_LT(built.size(), links.size());
    EXPECT_EQ(g.row(), stopped);
    EXPECT_TRUE(g.redraw());

    // Each further opening by the user says so again.
    int next = stopped + 1;
    // Finds the next row after stopped that still holds its placeholder.
    while (!t.holdsPlaceholder(next))
        ++next;
    t.open(next);
    // A second opening by the user gives a second message.
    EXPECT_EQ(t.messages(), QStringList(2, full));

    // A walk over the whole tree ("Expand all nodes") says it once.
    t.tree().setExpandAllInProgress(true);
    int opened = 0;
    for (int r = 1; r < g.rowCount() - 1; ++r) {
        if (t.holdsPlaceholder(r)) {
            t.open(r);
            ++opened;
        }
    }
    t.tree().setExpandAllInProgress(false);
    EXPECT_GT(opened, 10);
    EXPECT_EQ(t.messages(), QStringList(3, full));
    EXPECT_LE(g.rowCount(), OutlineGrid::MaxRows);
    // Every row is whole: no provisional text left, levels step down one at a time.
    for (int r = 1; r < g.rowCount(); ++r) {
        ASSERT_LE(g.outlineLevel(r), g.outlineLevel(r - 1) + 1) << r;
        ASSERT_NE(t.text(r), "temp") << r;
    }
}

} // namespace
