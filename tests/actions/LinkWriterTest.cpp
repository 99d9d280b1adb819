/*
 * Tests LinkWriter::linkProcessLinkInfo, which takes a ChosenLink (selector, owner id, row id)
 * with an object id, conversation, action and type, stores a link's four columns and writes one
 * UPDATE change-log line per column. Some tests call the writer directly; others go through a pane
 * button, hide the popup it opens, and call a fixed link command. Checks read columns back joined
 * by '|' with <null> for Null, take log lines appended since a count made beforehand, and look at
 * the tree grid's row, text and type, the pane's label and the popup state. messages() must stay
 * empty unless a case expects an error.
 */
#include "actions/ActionsFixture.h"
#include "pane/PropertyPane.h"
#include "widgets/BoundGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

using namespace TreeNodeType;

class LinkWriterTest : public ::testing::Test, public ActionsFixture {
protected:
    // Reaches the writer through the fixture's actions(), so it shares the fixture's database,
    // cache and change log.
    LinkWriter& writer() { return actions().writer(); }
};

// Columns are stored in the order action|conversation|object id|type, but each case logs them in
// the order Action, Conversation, ObjectIDType, ObjectID.
TEST_F(LinkWriterTest, EveryPlaceStoresItsFourColumnsAndLogsThemInOrder)
{
    // The writer alone, without a page or a row that shows the links it writes.
    f.unmarkedChecks.allow();
    const QString salesId = handlerId("salesch");
    const QString operatorId = handlerId("operatorch");
    const QString feedback = idOf("InterviewHandler", "InterviewHandlerObjectID", "customerfeedback");
    const QString directory = idOf("NameLookupHandler", "NameLookupHandlerObjectID", "companydirectory");
    const QString ben = subscriberId("bcarter");
    ASSERT_FALSE(ben.isEmpty());
    const QString benHandler = ownHandlerOf("bcarter");
    // Gives the subscriber's exit a stored object before the SubExit case, which passes "SKIP" as
    // the object id and expects this operator id to remain.
    f.site.execute("UPDATE Subscriber SET ExitAction = 2, ExitConversation = 'PHTransfer', ExitObjectID = ?, ExitObjectIDType = 3 "
                   "WHERE SubscriberObjectID = ?",
                   {operatorId, ben});
    // A directory no-input exit already pointing at an object lets DirNoInputExit show that a
    // hang-up clears it.
    f.site.execute("UPDATE NameLookupHandler SET NoInputAction = 2, NoInputConversation = 'PHTransfer', NoInputObjectID = ?, "
                   "NoInputObjectIDType = 3 WHERE NameLookupHandlerObjectID = ?",
                   {operatorId, directory});
    // With -1 passed as the type, the IntAM case expects a type of 3 to be logged.
    f.site.execute("UPDATE InterviewHandler SET AfterMessageObjectIDType = 3 WHERE InterviewHandlerObjectID = ?", {feedback});
    // The direct SQL above bypasses the cache, so the recordsets are read again before the writer
    // uses them.
    state().cache.RequeryAllRecordsets();

    // selector picks which link of the owner is written; stored reads the columns back after the
    // call; lines are the log lines the call must append, in order.
    struct Case {
        ChosenLink link;
        QString objectId, conversation;
        qint16 action, type;
        std::function<QString()> stored;
        QString expected;
        QStringList lines;
    };
    // A greeting's link lives in its MessagingRule row, found by the owner and the alias, with
    // unprefixed column names.
    const auto greeting = [&](const QString& alias) {
        return linkColumns(
            "MessagingRule", "", "MessagingRuleObjectID",
            f.site
                .scalar("SELECT MessagingRuleObjectID FROM MessagingRule WHERE ParentObjectID = ? AND Alias = ?", {salesId, alias})
                .toText(),
            "ConversationName", "DestinationObjectID");
    };
    // Greeting log lines name the rule by alias and also the owning call handler, unlike the
    // owner-only lines built by line().
    const auto greetingLine = [&](const QString& alias, const QString& column, const QString& value) {
        return ChangeLogLine(f.clock.now(), "UPDATE", "MessagingRule", alias, "CallHandler", "salesch", column, value);
    };
    // Action 1 clears conversation, object and type, whatever is passed. DirZeroExit passes
    // salesId and type 3 with SubSignIn and still expects Null object and type, while DirExit with
    // PHTransfer keeps both.
    const Case cases[] = {
        {{"AM", salesId, salesId},
         "",
         "",
         4,
         -1,
         [&] { return linkColumns("CallHandler", "AfterMessage", "CallHandlerObjectID", salesId); },
         "4|<null>|<null>|3",
         {line("CallHandler", "salesch", "AfterMessageAction", " 4"),
          line("CallHandler", "salesch", "AfterMessageConversation", "(NULL)"),
          line("CallHandler", "salesch", "AfterMessageObjectIDType", " 3"),
          line("CallHandler", "salesch", "AfterMessageObjectID", "(NULL)")}},
        {{"OFF", salesId, ""},
         "",
         "",
         1,
         -1,
         [&] { return greeting("Off Hours"); },
         "1|<null>|<null>|<null>",
         {greetingLine("Off Hours", "Action", " 1"), greetingLine("Off Hours", "ConversationName", "(NULL)"),
          greetingLine("Off Hours", "DestinationObjectIDType", "(NULL)"),
          greetingLine("Off Hours", "DestinationObjectID", "(NULL)")}},
        {{"IntAM", feedback, feedback},
         "",
         "SubSignIn",
         2,
         -1,
         [&] { return linkColumns("InterviewHandler", "AfterMessage", "InterviewHandlerObjectID", feedback); },
         "2|SubSignIn|<null>|3",
         {line("Interviewer", "customerfeedback", "AfterMessageAction", " 2"),
          line("Interviewer", "customerfeedback", "AfterMessageConversation", "SubSignIn"),
          line("Interviewer", "customerfeedback", "AfterMessageObjectIDType", " 3"),
          line("Interviewer", "customerfeedback", "AfterMessageObjectID", "(NULL)")}},
        {{"SubExit", benHandler, ben},
         "SKIP",
         "PHGreeting",
         2,
         -1,
         [&] { return linkColumns("Subscriber", "Exit", "SubscriberObjectID", ben); },
         "2|PHGreeting|" + operatorId + "|3",
         {line("Subscriber", "bcarter", "ExitAction", " 2"), line("Subscriber", "bcarter", "ExitConversation", "PHGreeting"),
          line("Subscriber", "bcarter", "ExitObjectIDType", " 3"), line("Subscriber", "bcarter", "ExitObjectID", operatorId)}},
        // A directory exit that hangs up or signs in leads to no object, whatever the type passed.
        {{"DirNoInputExit", directory, directory},
         "",
         "",
         1,
         -1,
         [&] { return linkColumns("NameLookupHandler", "NoInput", "NameLookupHandlerObjectID", directory); },
         "1|<null>|<null>|<null>",
         {line("DirectoryHandler", "companydirectory", "NoInputAction", " 1"),
          line("DirectoryHandler", "companydirectory", "NoInputConversation", "(NULL)"),
          line("DirectoryHandler", "companydirectory", "NoInputObjectIDType", "(NULL)"),
          line("DirectoryHandler", "companydirectory", "NoInputObjectID", "(NULL)")}},
        {{"DirZeroExit", directory, directory},
         salesId,
         "SubSignIn",
         2,
         3,
         [&] { return linkColumns("NameLookupHandler", "Zero", "NameLookupHandlerObjectID", directory); },
         "2|SubSignIn|<null>|<null>",
         {line("DirectoryHandler", "companydirectory", "ZeroAction", " 2"),
          line("DirectoryHandler", "companydirectory", "ZeroConversation", "SubSignIn"),
          line("DirectoryHandler", "companydirectory", "ZeroObjectIDType", "(NULL)"),
          line("DirectoryHandler", "companydirectory", "ZeroObjectID", "(NULL)")}},
        {{"DirExit", directory, directory},
         salesId,
         "PHTransfer",
         2,
         3,
         [&] { return linkColumns("NameLookupHandler", "Exit", "NameLookupHandlerObjectID", directory); },
         "2|PHTransfer|" + salesId + "|3",
         {line("DirectoryHandler", "companydirectory", "ExitAction", " 2"),
          line("DirectoryHandler", "companydirectory", "ExitConversation", "PHTransfer"),
          line("DirectoryHandler", "companydirectory", "ExitObjectIDType", " 3"),
          line("DirectoryHandler", "companydirectory", "ExitObjectID", salesId)}},
        // An empty destination with a type stores Null and the type.
        {{"5", salesId, ""},
         "",
         "PHTransfer",
         2,
         3,
         [&] { return keyRow("salesch", "5").section('|', 0, 3); },
         "2|PHTransfer|<null>|3",
         {keyLine("5", "salesch", "Action", " 2"), keyLine("5", "salesch", "ConversationName", "PHTransfer"),
          keyLine("5", "salesch", "DestinationObjectIDType", " 3"), keyLine("5", "salesch", "DestinationObjectID", "(NULL)")}},
    };
    // Cases run in order on one database, so each one sees the state the earlier ones left behind.
    for (const Case& c : cases) {
        // A failure reports the selector, such as "DirExit", of the case that failed.
        SCOPED_TRACE(c.link.selector.toStdString());
        // Counting first means mid(before) holds only this call's lines, so stray or reordered
        // lines fail the comparison.
        const int before = updateLines().size();
        writer().linkProcessLinkInfo(c.link, c.objectId, c.conversation, c.action, c.type);
        EXPECT_EQ(c.stored(), c.expected);
        EXPECT_EQ(updateLines().mid(before), c.lines);
    }
    // The writer must show no message for any case in the table.
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// The greeting code writes the owner's Error rule directly, without moving the cache cursor that
// the pane relies on.
TEST_F(LinkWriterTest, AGreetingCodeWritesItsOwnGreetingWhateverRowIsCurrent)
{
    const QString opening = handlerId("openinggreetingch");
    const QString salesId = handlerId("salesch");
    // The shared greetings stand on another handler's greeting.
    Recordset& rules = state().cache.rsMessagingRule;
    // The shared recordset is filtered to Sales and placed on its Busy rule, so writing through
    // the cursor would change the wrong greeting.
    rules.setFilter("ParentObjectID", salesId);
    rules.moveFirst();
    ASSERT_TRUE(rules.find("Alias", "Busy"));
    // A snapshot of every Sales rule's action, with '-' for Null, that must come out unchanged.
    const QString salesRules =
        f.site.scalar("SELECT group_concat(coalesce(Action, '-')) FROM MessagingRule WHERE ParentObjectID = ?", {salesId}).toText();
    // With no current row, nothing needs to be redrawn after the write.
    grid().setRow(-1); // no row to show again afterwards
    writer().linkProcessLinkInfo({"ERR", opening, ""}, "", "", 4, -1);
    EXPECT_EQ(f.site.scalar("SELECT Action FROM MessagingRule WHERE ParentObjectID = ? AND Alias = 'Error'", {opening}).toInt32(),
              4);
    EXPECT_EQ(
        f.site.scalar("SELECT group_concat(coalesce(Action, '-')) FROM MessagingRule WHERE ParentObjectID = ?", {salesId}).toText(),
        salesRules);
    // The cursor must still be on Sales' Busy rule after the write.
    EXPECT_EQ(rules.field("Alias").toText(), "Busy") << "the pane's greeting stays current";
    EXPECT_EQ(rules.field("ParentObjectID").toText(), salesId);
    // Action is the first of the four lines logged for the Error rule.
    EXPECT_EQ(updateLines().first(),
              ChangeLogLine(f.clock.now(), "UPDATE", "MessagingRule", "Error", "CallHandler", "openinggreetingch", "Action", " 4"));
}

// Menu keys are found by owner and alias, not by scanning from the cursor. An unrecognised
// selector is reported as a missing key and writes nothing.
TEST_F(LinkWriterTest, AKeyIsFoundByItsOwnerAndAliasAndAnUnknownSelectorIsAMissingKey)
{
    // The writer alone, without a row that shows the key it writes.
    f.unmarkedChecks.allow();
    const QString salesId = handlerId("salesch");
    // The entries stand past the key: a search from the current row would miss it.
    Recordset& entries = state().cache.rsMenuentry;
    entries.setFilter("ParentObjectID", salesId);
    // Standing on the last entry, a forward search would not reach key 2.
    entries.moveLast();
    writer().linkProcessLinkInfo({"2", salesId, ""}, "", "", 1, -1);
    // Only action, conversation and object id are compared here.
    EXPECT_EQ(keyRow("salesch", "2").section('|', 0, 2), "1|<null>|<null>");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();

    const QString before = f.site.tableText("MenuEntry");
    const int lines = updateLines().size();
    // "am" names no menu key. The expected result is one message with code 3021 from
    // linkProcessLinkInfo, an unchanged MenuEntry table and no new log lines.
    writer().linkProcessLinkInfo({"am", salesId, ""}, "", "", 4, -1);
    ASSERT_EQ(messages().size(), 1) << messages().join('|').toStdString();
    EXPECT_TRUE(messages()[0].startsWith("(error):3021 (")) << messages()[0].toStdString();
    EXPECT_TRUE(messages()[0].endsWith(") in procedure linkProcessLinkInfo of Form frmMain"));
    EXPECT_EQ(f.site.tableText("MenuEntry"), before);
    EXPECT_EQ(updateLines().size(), lines);
}

// When the written link is the tree's current row, the row takes the new object and type, redraws
// its text, and the pane shows the new object.
TEST_F(LinkWriterTest, TheTreeSideRefreshRedrawsTheRowsAndShowsTheCurrentRowAgain)
{
    const QString salesId = handlerId("salesch");
    const QString operatorId = handlerId("operatorch");
    const int key = row({"3"}); // the interview handler
    select(key);
    // A destination command's values: the row follows its new object and type.
    writer().linkProcessLinkInfo({"3", handlerId("openinggreetingch"), ""}, salesId, "PHTransfer", 2, 3);
    EXPECT_EQ(objectId(key), salesId);
    EXPECT_EQ(type(key), CallHandler);
    EXPECT_EQ(text(key), "3: Sales - Ext:120 - (Ring Phone)");
    EXPECT_TRUE(holdsPlaceholder(key));
    EXPECT_EQ(f.control<QLabel>("lblCurrentObjectDisplayName")->text().contains("Sales"), true);
    EXPECT_EQ(checkedItems(), QStringList({"LinkCallHandler", "LinkAttemptTransfer"}));

    // Passing a subscriber's own handler, with the extra true argument, turns the row's type into
    // Subscriber and checks LinkSubscriber.
    writer().linkProcessLinkInfo({"3", handlerId("openinggreetingch"), ""}, ownHandlerOf("bcarter"), "PHTransfer", 2, 3, true);
    EXPECT_EQ(type(key), Subscriber);
    EXPECT_EQ(checkedItems(), QStringList({"LinkSubscriber", "LinkAttemptTransfer"}));
    (void)operatorId;
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// A link changed from the pane reloads the pane. The tree keeps its rows unless after-greeting
// rows are shown, in which case it is rebuilt from the root.
TEST_F(LinkWriterTest, ThePaneSideRefreshReloadsThePaneAndRebuildsOnlyWhatTheTreeShows)
{
    const QString salesId = handlerId("salesch");
    const int sales = row({"1"});
    select(sales);
    const auto afterGreetingText = [&] { return f.control<QLineEdit>("txtHandlerGreetingsAfterGreetingAction_0")->text(); };
    // A mark on a row survives unless the tree is built again.
    grid().setCellText(row({"0"}), TreeColumn::Conversation, "marked");
    const auto nameTheStandardGreeting = [&] {
        f.control<QPushButton>("cmbHandlerGreetingChangeAfterGreetingAction_0")->click();
        menu().hide();
    };
    nameTheStandardGreeting();
    // Hang up stores action 1 in Sales' Standard greeting, and the pane's box shows "Hang Up".
    fixed().LinkHangUp_Click();
    EXPECT_EQ(
        f.site.scalar("SELECT Action FROM MessagingRule WHERE ParentObjectID = ? AND Alias = 'Standard'", {salesId}).toInt32(), 1);
    EXPECT_EQ(afterGreetingText(), "Hang Up");
    EXPECT_EQ(grid().cellText(row({"0"}), TreeColumn::Conversation), "marked");
    EXPECT_EQ(grid().row(), sales);
    // The popup stays tied to the pane's link, not to the tree's row.
    EXPECT_TRUE(popUpState().bLinkFromTab());

    // With the greeting rows shown the tree is built again from its root.
    option("ShowAfterGreetingLinks")->trigger();
    ASSERT_TRUE(option("ShowAfterGreetingLinks")->isChecked());
    select(sales);
    grid().setCellText(row({"0"}), TreeColumn::Conversation, "marked");
    nameTheStandardGreeting();
    fixed().LinkTakeMessage_Click();
    EXPECT_EQ(
        f.site.scalar("SELECT Action FROM MessagingRule WHERE ParentObjectID = ? AND Alias = 'Standard'", {salesId}).toInt32(), 4);
    EXPECT_NE(grid().cellText(row({"0"}), TreeColumn::Conversation), "marked");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// The pane loads Bob's own handler as a Subscriber page. The exit is written for that subscriber
// with four log lines, and row 0's text and the current row stay as they were.
TEST_F(LinkWriterTest, ASubscribersExitIsWrittenForTheSubscriberThePaneStandsOnAndTheTreeIsLeftAlone)
{
    const QString ben = subscriberId("bcarter");
    const QString benHandler = ownHandlerOf("bcarter");
    select(row({"0"}));
    const QString rowText = text(row({"0"}));
    f.program->pane().ShowNodeTypeTab(Subscriber);
    f.program->pane().LoadTabInfo(benHandler, Subscriber);
    f.control<QPushButton>("cmdSubscriberConversationExitAction")->click();
    menu().hide();
    fixed().LinkSignIn_Click();
    // SignIn stores action 2 with conversation SubSignIn, Null object and type 3.
    EXPECT_EQ(linkColumns("Subscriber", "Exit", "SubscriberObjectID", ben), "2|SubSignIn|<null>|3");
    EXPECT_EQ(updateLines().size(), 4);
    EXPECT_EQ(text(row({"0"})), rowText);
    EXPECT_EQ(grid().row(), row({"0"}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// With the object list in front, a pane-side link change reloads the list's chosen object and
// leaves the tree's current row where it was.
TEST_F(LinkWriterTest, APaneSideChangeWithTheObjectListInFrontReloadsTheListsObject)
{
    f.window->show();
    QApplication::processEvents();
    f.control<QTabWidget>("TabTreeGrid")->setCurrentIndex(1);
    f.control<QComboBox>("cmbShowObjectType")->setCurrentIndex(0);
    auto* list = f.control<BoundGrid>("gridObjects");
    // Looks for goodbyech's row by the alias in column 1. The last match wins, and -1 fails the
    // assertion.
    int goodbye = -1;
    for (int r = 0; r < list->rows().rowCount(); ++r)
        if (list->rows().cell(r, 1).textOrEmpty() == "goodbyech")
            goodbye = r;
    ASSERT_GE(goodbye, 0);
    // Makes goodbyech the list's current row so that the pane shows it instead of the tree's row.
    list->setCurrentDataRow(goodbye);
    QApplication::processEvents();
    const int treeRow = grid().row();
    const QString goodbyeId = handlerId("goodbyech");
    f.control<QPushButton>("cmbHandlerGreetingChangeAfterGreetingAction_0")->click();
    menu().hide();
    fixed().LinkTakeMessage_Click();
    EXPECT_EQ(
        f.site.scalar("SELECT Action FROM MessagingRule WHERE ParentObjectID = ? AND Alias = 'Standard'", {goodbyeId}).toInt32(),
        4);
    EXPECT_EQ(f.control<QLineEdit>("txtHandlerGreetingsAfterGreetingAction_0")->text(), "Take Message");
    EXPECT_EQ(grid().row(), treeRow);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

} // namespace
