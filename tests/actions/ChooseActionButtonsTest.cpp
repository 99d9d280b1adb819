/*
 * Tests the pane's link buttons, which open the action popup for one stored link. A button alone
 * must write nothing. A popup command started from such a button must write the right row, and
 * must refuse a row that was changed elsewhere. After a Set, the pane must stay on its object
 * whether or not the tree is rebuilt. ChooseActionButtonsTest adds a pane loader to
 * ActionsFixture. Each test is driven by a table: a Case array lists the button, the stored link
 * and the expected state. One loop replays the cases in order against the same window and
 * database, so state carries from one case to the next.
 */
#include "actions/ActionsFixture.h"
#include "pane/PropertyPane.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace TreeNodeType;

class ChooseActionButtonsTest : public ::testing::Test, public ActionsFixture {
protected:
    PropertyPane& pane() { return f.program->pane(); }
    // The order matters. The node type's tab is shown first. The cache is then requeried, so rows
    // a case just wrote through f.site are read again. Only then is the object loaded into the
    // pane.
    void showInPane(const QString& id, qint16 nodeType)
    {
        ASSERT_TRUE(pane().ShowNodeTypeTab(nodeType));
        state().cache.RequeryAllRecordsets();
        pane().LoadTabInfo(id, nodeType);
    }
};

// These items are expected hidden after every button click in the first test. LinkTakeMessage
// joins them when a case does not show it.
const QStringList kKeyItems = {"LinkIgnoreKey",   "LinkSkipGreeting",  "LinkLockKey",
                               "linkLockAllKeys", "linkUnlockAllKeys", "PopUpSpacer2"};

// Each case writes a link straight into the database, loads its object into the pane and clicks
// the button. The popup's checked items, hidden items, enabled ring and greeting items, and any
// error message must all follow the stored row.
TEST_F(ChooseActionButtonsTest, EachButtonMarksItsStoredLinkAsItsMemberRowSays)
{
    const QString salesId = handlerId("salesch");
    const QString operatorId = handlerId("operatorch");
    const QString benHandler = ownHandlerOf("bcarter");
    const QString ben = subscriberId("bcarter");
    const QString aliceHandler = ownHandlerOf("amoreno");
    const QString feedback = idOf("InterviewHandler", "InterviewHandlerObjectID", "customerfeedback");
    const QString directory = idOf("NameLookupHandler", "NameLookupHandlerObjectID", "companydirectory");
    // Stored as the destination of the NoSelection exit. The case that uses it expects no checked
    // item and no message.
    const QString gone = "{0BADBEEF-0000-0000-0000-000000000000}";
    // Returns a writer instead of writing at once, so each case's store runs inside the loop just
    // before its object is loaded. The value capture keeps the ids after this builder returns.
    const auto greeting = [&](const QString& handler, const char* alias, const Variant& action, const Variant& conversation,
                              const Variant& destination, const Variant& type) {
        return [=, this] {
            f.site.execute("UPDATE MessagingRule SET Action = ?, ConversationName = ?, DestinationObjectID = ?, "
                           "DestinationObjectIDType = ? WHERE ParentObjectID = ? AND Alias = ?",
                           {action, conversation, destination, type, handler, alias});
        };
    };
    // For tables whose link columns share a prefix. .arg fills %1 with the table, %2 with the key
    // column and %3 with the prefix. For example, prefix "Exit" sets ExitAction, ExitConversation,
    // ExitObjectID and ExitObjectIDType.
    const auto prefixed = [&](const char* table, const char* key, const QString& id, const char* prefix, const Variant& action,
                              const Variant& conversation, const Variant& destination, const Variant& type) {
        return [=, this] {
            f.site.execute(QString("UPDATE %1 SET %3Action = ?, %3Conversation = ?, %3ObjectID = ?, %3ObjectIDType = ? "
                                   "WHERE %2 = ?")
                               .arg(table, key, prefix),
                           {action, conversation, destination, type, id});
        };
    };
    const Variant null = Variant::null();
    struct Case {
        const char* button;
        QString shownId;
        qint16 nodeType;
        // Writes the case's link; the loop calls it before the pane loads the object.
        std::function<void()> store;
        QStringList checked;
        bool ringOrGreeting; // "Attempt to Ring Phone" and "Send to Greeting" enabled
        // The texts the click is expected to report, in order. Empty means no message.
        QStringList messages;
        // False by default, which adds LinkTakeMessage to the expected hidden items.
        bool takeMessageShown = false;
    };
    // Later cases overwrite what earlier ones stored on the same button. For example, the two
    // cmbHandlerGreetingChangeAfterGreetingAction_1 cases first store Off Hours as action 2 to a
    // subscriber's handler, then as action 4 with a null conversation and destination.
    const Case cases[] = {
        {"cmbHandlerGreetingChangeAfterGreetingAction_0",
         salesId,
         CallHandler,
         greeting(salesId, "Standard", 2, "PHGreeting", operatorId, 3),
         {"LinkCallHandler", "LinkSendToGreeting"},
         true,
         {},
         true},
        {"cmbHandlerGreetingChangeAfterGreetingAction_1",
         salesId,
         CallHandler,
         greeting(salesId, "Off Hours", 2, "PHTransfer", benHandler, 1),
         {"LinkSubscriber", "LinkAttemptTransfer"},
         true,
         {},
         true},
        {"cmbHandlerGreetingChangeAfterGreetingAction_1",
         salesId,
         CallHandler,
         greeting(salesId, "Off Hours", 4, null, null, null),
         {"LinkTakeMessage"},
         false,
         {},
         true},
        {"cmdSubscriberGreetingChangeAfterGreetingAction_0",
         benHandler,
         Subscriber,
         greeting(benHandler, "Standard", 2, "PHGreeting", operatorId, 1),
         {"LinkSendToGreeting"},
         true,
         {"error in cmdSubscriberGreetingChangeAfterGreetingAction routine - invalid object type"},
         true},
        {"cmdHandlerSetAfterMessageAction",
         salesId,
         CallHandler,
         prefixed("CallHandler", "CallHandlerObjectID", salesId, "AfterMessage", 4, null, null, null),
         {},
         false,
         {"error in cmdHandlerSetAfterMessageAction routine - invalid object type"}},
        {"cmdSubscriberMessagesChangeAfterMessageAction",
         benHandler,
         Subscriber,
         prefixed("CallHandler", "CallHandlerObjectID", benHandler, "AfterMessage", 2, "subsignin", null, 3),
         {"LinkSignIn"},
         false,
         {}},
        {"cmdInterviewerProfileChangeAfterMessageAction",
         feedback,
         Interviewer,
         prefixed("InterviewHandler", "InterviewHandlerObjectID", feedback, "AfterMessage", 2, "PHTransfer", feedback, 5),
         {"LinkInterviewer"},
         false,
         {}},
        {"cmdDirectoryHandlerSetExit",
         directory,
         DirectoryHandler,
         prefixed("NameLookupHandler", "NameLookupHandlerObjectID", directory, "Exit", 1, "PHTransfer", operatorId, 3),
         {"LinkHangUp"},
         false,
         {}},
        {"cmdDirectoryHandlerSetNoInputExit",
         directory,
         DirectoryHandler,
         prefixed("NameLookupHandler", "NameLookupHandlerObjectID", directory, "NoInput", 4, null, null, null),
         {"LinkTakeMessage"},
         false,
         {}},
        {"cmdDirectoryHandlerSetNoSelectionExit",
         directory,
         DirectoryHandler,
         prefixed("NameLookupHandler", "NameLookupHandlerObjectID", directory, "NoSelection", 2, "PHTransfer", gone, 3),
         {},
         false,
         {}},
        {"cmdDirectoryHandlerSetZeroExit",
         directory,
         DirectoryHandler,
         prefixed("NameLookupHandler", "NameLookupHandlerObjectID", directory, "Zero", 2, "PHGreeting", operatorId, 1),
         {"LinkCallHandler", "LinkSendToGreeting"},
         true,
         {}},
        {"cmdDirectoryHandlerSetExit",
         directory,
         DirectoryHandler,
         prefixed("NameLookupHandler", "NameLookupHandlerObjectID", directory, "Exit", null, null, null, null),
         {},
         false,
         {"error in cmdDirectoryHandlerSetExit routine - invalid object type"}},
        {"cmdSubscriberConversationExitAction",
         benHandler,
         Subscriber,
         prefixed("Subscriber", "SubscriberObjectID", ben, "Exit", null, null, null, null),
         {},
         false,
         {}},
        {"cmdSubscriberConversationExitAction",
         benHandler,
         Subscriber,
         prefixed("Subscriber", "SubscriberObjectID", ben, "Exit", 2, "PHTransfer", aliceHandler, 3),
         {"LinkSubscriber", "LinkAttemptTransfer"},
         true,
         {}},
        {"cmdSubscriberConversationExitAction",
         benHandler,
         Subscriber,
         prefixed("Subscriber", "SubscriberObjectID", ben, "Exit", 4, "PHGreeting", operatorId, 1),
         {"LinkSendToGreeting"},
         true,
         {"error in cmdSubscriberConversationExitAction routine - invalid object type"}},
    };
    // The items shown are the button's own, whatever the tree's row offered.
    select(row({"1"}));
    // In each pass the messages are cleared after the load and before the click, so only what the
    // click reported is compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        c.store();
        showInPane(c.shownId, c.nodeType);
        messages().clear();
        RecordsetCache& cache = state().cache;
        // The cached call handler's id before the click. The button must leave that recordset on
        // the same row.
        const QString handlerBefore = cache.rsCallHandler.field("CallHandlerObjectID").textOrEmpty();
        f.control<QPushButton>(c.button)->click();
        menu().hide();
        EXPECT_EQ(checkedItems(), c.checked);
        QStringList hidden = kKeyItems;
        // The insert position does not matter, since both lists are sorted before they are
        // compared.
        if (!c.takeMessageShown)
            hidden.insert(1, "LinkTakeMessage");
        QStringList hiddenSorted = hiddenItems();
        hiddenSorted.sort();
        hidden.sort();
        EXPECT_EQ(hiddenSorted, hidden);
        // A popup opened from a pane button never offers to make its row the tree root.
        EXPECT_FALSE(menu().PopUpSetAsTreeRoot->isEnabled());
        EXPECT_EQ(menu().LinkAttemptTransfer->isEnabled(), c.ringOrGreeting);
        EXPECT_EQ(menu().LinkSendToGreeting->isEnabled(), c.ringOrGreeting);
        EXPECT_EQ(messages(), c.messages);
        // The popup must be marked as opened from the pane, whatever the tree's current row
        // offered.
        EXPECT_TRUE(popUpState().bLinkFromTab());
        EXPECT_EQ(cache.rsCallHandler.field("CallHandlerObjectID").textOrEmpty(), handlerBefore);
    }
    EXPECT_TRUE(updateLines().isEmpty()) << "a button writes nothing";
}

// strTabChildAlias records which link the last button opened: "AG" for the greeting button at
// index 5, and "AM" for the after-message button.
TEST_F(ChooseActionButtonsTest, TheSelectorRecordedNamesTheButtonsLink)
{
    const QString salesId = handlerId("salesch");
    showInPane(salesId, CallHandler);
    const std::pair<const char*, const char*> buttons[] = {
        {"cmbHandlerGreetingChangeAfterGreetingAction_5", "AG"},
        {"cmdHandlerSetAfterMessageAction", "AM"},
    };
    for (const auto& [button, selector] : buttons) {
        f.control<QPushButton>(button)->click();
        menu().hide();
        EXPECT_EQ(popUpState().strTabChildAlias(), selector) << button;
    }
    // Index 5 is the Error greeting: a command from the popup writes that one.
    f.control<QPushButton>("cmbHandlerGreetingChangeAfterGreetingAction_5")->click();
    menu().hide();
    // Hang Up from the popup writes action 1 to the Error rule of salesch, the rule the last
    // button named.
    menu().LinkHangUp->trigger();
    EXPECT_EQ(f.site.scalar("SELECT Action FROM MessagingRule WHERE ParentObjectID = ? AND Alias = 'Error'", {salesId}).toInt32(),
              1);
    // That one command logs four lines. Only the first, the Error rule's Action, is checked here;
    // its value is logged as " 1".
    ASSERT_EQ(updateLines().size(), 4);
    EXPECT_EQ(updateLines()[0],
              ChangeLogLine(f.clock.now(), "UPDATE", "MessagingRule", "Error", "CallHandler", "salesch", "Action", " 1"));
}

// Each case first points its link at the sales handler, then rebuilds and opens the tree. The row
// is then changed behind the window's back, and a search reads the change. Hang Up from the button
// must then report the locate error and write nothing. The box and the tree rows must match what a
// fresh load shows.
TEST_F(ChooseActionButtonsTest, ALinkChangedElsewhereThatASearchReadIsRefusedFromEveryButtonAndShownAsStored)
{
    const QString openingId = handlerId("openinggreetingch");
    const QString supportId = handlerId("supportch");
    const QString benHandler = ownHandlerOf("bcarter");
    const QString feedback = idOf("InterviewHandler", "InterviewHandlerObjectID", "customerfeedback");
    const QString directory = idOf("NameLookupHandler", "NameLookupHandlerObjectID", "companydirectory");
    const QString located = "Row cannot be located for updating. Some values may have been changed since it was last read.";
    // Where a button's link is stored: table, column prefix, key column, key, conversation and
    // destination columns.
    using Place = std::tuple<QString, QString, QString, QString, QString, QString>;
    // The Standard rule's own id is looked up when the table is built, because its link row is
    // addressed by MessagingRuleObjectID rather than by parent and alias.
    const auto greeting = [&](const QString& handler) {
        return Place("MessagingRule", "", "MessagingRuleObjectID",
                     f.site
                         .scalar("SELECT MessagingRuleObjectID FROM MessagingRule WHERE ParentObjectID = ? AND Alias = 'Standard'",
                                 {handler})
                         .toText(),
                     "ConversationName", "DestinationObjectID");
    };
    // Objects that keep their own link use prefixed Conversation and ObjectID columns, keyed by
    // the object's id.
    const auto own = [&](const char* table, const char* prefix, const char* key, const QString& id) {
        return Place(table, prefix, key, id, "Conversation", "ObjectID");
    };
    struct Case {
        const char* button;
        const char* box;
        QStringList path; // the tree row that shows the object in the pane
        Place link;
        QString rootRow = {}; // the tree's row of the link, when the root's handler owns it
    };
    const Case cases[] = {
        {"cmbHandlerGreetingChangeAfterGreetingAction_0",
         "txtHandlerGreetingsAfterGreetingAction_0",
         {},
         greeting(openingId),
         "STD"},
        {"cmdSubscriberGreetingChangeAfterGreetingAction_0",
         "txtSubscriberGreetingAfterGreetingAction_0",
         {"1", "1"},
         greeting(benHandler)},
        {"cmdHandlerSetAfterMessageAction",
         "txtHandlerMessagesAfterMessageAction",
         {},
         own("CallHandler", "AfterMessage", "CallHandlerObjectID", openingId),
         "AM"},
        // A handler the tree has not opened: only the pane shows its link.
        {"cmdHandlerSetAfterMessageAction",
         "txtHandlerMessagesAfterMessageAction",
         {"2"},
         own("CallHandler", "AfterMessage", "CallHandlerObjectID", supportId)},
        {"cmdSubscriberMessagesChangeAfterMessageAction",
         "txtSubscriberMessagesAfterMessageAction",
         {"1", "1"},
         own("CallHandler", "AfterMessage", "CallHandlerObjectID", benHandler)},
        {"cmdInterviewerProfileChangeAfterMessageAction",
         "txtInterviewerAfterMessageAction",
         {"3"},
         own("InterviewHandler", "AfterMessage", "InterviewHandlerObjectID", feedback)},
        {"cmdSubscriberConversationExitAction",
         "txtSubscriberConversationExitAction",
         {"1", "1"},
         own("Subscriber", "Exit", "SubscriberObjectID", subscriberId("bcarter"))},
        {"cmdDirectoryHandlerSetExit",
         "txtDirectoryHandlerExitAction",
         {"4"},
         own("NameLookupHandler", "Exit", "NameLookupHandlerObjectID", directory)},
        {"cmdDirectoryHandlerSetNoInputExit",
         "txtDirectoryHandlerNoInputExitAction",
         {"4"},
         own("NameLookupHandler", "NoInput", "NameLookupHandlerObjectID", directory)},
        {"cmdDirectoryHandlerSetNoSelectionExit",
         "txtDirectoryHandlerNoSelectionExitAction",
         {"4"},
         own("NameLookupHandler", "NoSelection", "NameLookupHandlerObjectID", directory)},
        {"cmdDirectoryHandlerSetZeroExit",
         "txtDirectoryHandlerZeroExitAction",
         {"4"},
         own("NameLookupHandler", "Zero", "NameLookupHandlerObjectID", directory)},
    };
    // Triggered once, before the loop, so every rebuild below builds with the same option.
    option("ShowAfterGreetingLinks")->trigger();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button + (" on " + c.path.join('/')).toStdString());
        const auto& [table, prefix, keyColumn, id, conversation, destination] = c.link;
        auto stored = [&] { return linkColumns(table, prefix, keyColumn, id, conversation, destination); };
        // Writes action 2 with the given conversation and destination, and type 3. For
        // MessagingRule the prefix is empty, so "%2%3" becomes ConversationName and "%2%4Type"
        // becomes DestinationObjectIDType.
        auto sendTo = [&](const char* how, const QString& handler) {
            f.site.execute(QString("UPDATE %1 SET %2Action = 2, %2%3 = ?, %2%4 = ?, %2%4Type = 3 WHERE %5 = ?")
                               .arg(table, prefix, conversation, destination, keyColumn),
                           {how, handler, id});
        };
        // Only cases with a rootRow read a tree row. The others compare two empty lists.
        auto linkRows = [&] { return c.rootRow.isEmpty() ? QStringList() : QStringList{text(row({c.rootRow}))}; };
        // The tree is rebuilt and opened after this first write, so the window starts from a link
        // pointing at salesch.
        sendTo("PHTransfer", handlerId("salesch"));
        rebuild();
        open({"1"});
        select(row(c.path));
        const QStringList rowsBefore = linkRows();
        // Another program sends the link to the operator's greeting; a search reads that.
        sendTo("PHGreeting", handlerId("operatorch"));
        // The row as the other program left it. The refused command must leave it exactly so.
        const QString theirs = stored();
        f.searchSubscribersAndCancel();
        messages().clear();
        // The change log's length before the click. mid(lines) then keeps only what the command
        // logged.
        const int lines = updateLines().size();
        f.control<QPushButton>(c.button)->click();
        menu().hide();
        menu().LinkHangUp->trigger();
        EXPECT_EQ(messages(),
                  QStringList{"(error):-2147217864 (" + located + ") in procedure linkProcessLinkInfo of Form frmMain"});
        EXPECT_EQ(stored(), theirs);
        EXPECT_EQ(updateLines().mid(lines), QStringList());
        // The box and the link's tree rows show the stored link, as the next load and a new tree do.
        const QString box = f.control<QLineEdit>(c.box)->text();
        const QStringList rows = linkRows();
        // Only a link the root's handler owns has a tree row that follows the stored change. For
        // the others, both lists are empty and so equal.
        EXPECT_EQ(rows == rowsBefore, c.rootRow.isEmpty());
        // A rebuild and a reload must show the same box text and rows as before, so the display
        // already matched the stored link.
        rebuild();
        open({"1"});
        select(row(c.path));
        EXPECT_EQ(box, f.control<QLineEdit>(c.box)->text());
        EXPECT_EQ(rows, linkRows());
    }
}

// Runs each link twice: once with its Options item showing its rows, once with them hidden. A Set
// from the pane must write the link even though another program adds a reference meanwhile. The
// pane must load its same object once. The tree is rebuilt only when the link's rows are shown.
TEST_F(ChooseActionButtonsTest, ASetFromThePaneLeavesThePaneOnItsObjectWhetherOrNotTheTreeIsBuiltAgain)
{
    const QString openingId = handlerId("openinggreetingch");
    const QString supportId = handlerId("supportch");
    const QString salesId = handlerId("salesch");
    const QString benHandler = ownHandlerOf("bcarter");
    const QString graceHandler = ownHandlerOf("gwhitfield");
    const QString goodbyeId = handlerId("goodbyech");
    const QString faridHandler = ownHandlerOf("fhaddad");
    struct Link {
        const char* button;
        const char* box;
        const char* option;   // the Options item that shows the link's rows
        const char* greeting; // the greeting whose link is set; none for the after-message link
    };
    const Link handlerAfterMessage{"cmdHandlerSetAfterMessageAction", "txtHandlerMessagesAfterMessageAction",
                                   "ShowAfterMessageLinks", nullptr};
    const Link handlerStandard{"cmbHandlerGreetingChangeAfterGreetingAction_0", "txtHandlerGreetingsAfterGreetingAction_0",
                               "ShowAfterGreetingLinks", "Standard"};
    const Link handlerError{"cmbHandlerGreetingChangeAfterGreetingAction_5", "txtHandlerGreetingsAfterGreetingAction_5",
                            "ShowAfterGreetingLinks", "Error"};
    const Link subscriberStandard{"cmdSubscriberGreetingChangeAfterGreetingAction_0", "txtSubscriberGreetingAfterGreetingAction_0",
                                  "ShowAfterGreetingLinks", "Standard"};
    const Link subscriberAfterMessage{"cmdSubscriberMessagesChangeAfterMessageAction", "txtSubscriberMessagesAfterMessageAction",
                                      "ShowAfterMessageLinks", nullptr};
    struct Case {
        Link link;
        QString objectId;
        qint16 nodeType;
        QStringList treeRow;    // the tree's current row when the Set is pressed
        const char* listEntry;  // the object list's entry that shows the object, the tree's row staying
        QStringList rebuiltRow; // the current row after a rebuild: the object's first, else the root
    };
    const Case cases[] = {
        {handlerAfterMessage, supportId, CallHandler, {"2"}, nullptr, {"2"}},
        {handlerAfterMessage, openingId, CallHandler, {}, nullptr, {}},
        {handlerStandard, salesId, CallHandler, {"1"}, nullptr, {"1"}},
        {handlerError, salesId, CallHandler, {"1"}, nullptr, {"1"}},
        {subscriberStandard, benHandler, Subscriber, {"1", "1"}, nullptr, {}},
        {subscriberAfterMessage, benHandler, Subscriber, {"1", "1"}, nullptr, {}},
        {handlerStandard, salesId, CallHandler, {"0"}, "salesch", {"1"}},
        // Subscribers picked in the list: one the new tree has no row for, one it shows.
        {subscriberAfterMessage, graceHandler, Subscriber, {"0"}, "gwhitfield", {}},
        {subscriberAfterMessage, faridHandler, Subscriber, {"0"}, "fhaddad", {"5"}},
    };
    int paneLoads = 0;
    QObject::connect(&pane(), &PropertyPane::objectLoaded, &pane(), [&] { ++paneLoads; });
    for (const Case& c : cases) {
        for (bool rowsShown : {true, false}) {
            SCOPED_TRACE(std::string(c.link.button) + " on " + c.treeRow.join('/').toStdString()
                         + (c.listEntry ? std::string(" showing ") + c.listEntry : "")
                         + (rowsShown ? " with its rows shown" : " with its rows hidden"));
            // The link's action and conversation as stored.
            const auto stored = [&] {
                // Greeting links are read from MessagingRule by parent and alias, and the
                // after-message link from CallHandler. section(0, 1) keeps action and
                // conversation, so "2|SubSignIn|...|3" becomes "2|SubSignIn".
                return c.link.greeting
                           ? f.site
                                 .scalar("SELECT Action || '|' || coalesce(ConversationName, '<null>') FROM MessagingRule "
                                         "WHERE ParentObjectID = ? AND Alias = ?",
                                         {c.objectId, c.link.greeting})
                                 .toText()
                           : linkColumns("CallHandler", "AfterMessage", "CallHandlerObjectID", c.objectId).section('|', 0, 1);
            };
            // trigger toggles the item, so it runs only when the item's state differs from the
            // pass's.
            if (option(c.link.option)->isChecked() != rowsShown)
                option(c.link.option)->trigger();
            // Goodbye's key 1 is cleared first, so each pass starts without the reference added
            // later on.
            storeKey("goodbyech", "1", 0, Variant::null(), Variant::null(), Variant::null());
            rebuild();
            // A nested row can be selected only once its parents are open.
            if (c.treeRow.size() > 1)
                open(c.treeRow.mid(0, c.treeRow.size() - 1));
            select(row(c.treeRow));
            // List cases show the object through the object list, kind 1 for subscribers and 0
            // otherwise. The tree's row stays where it was.
            if (c.listEntry)
                pickFromList(c.nodeType == Subscriber ? 1 : 0, c.listEntry);
            const int rowBefore = grid().row();
            // A mark in the first row. If it survives, the tree was not rebuilt.
            grid().setCellText(0, TreeColumn::Conversation, "marked");
            messages().clear();

            f.control<QPushButton>(c.link.button)->click();
            menu().hide();
            // The link the pane's button named. It is kept to compare against the command link
            // when the popup stays on it.
            const std::optional<ChosenLink> paneLink = popUpState().paneLink(popUpState().strTabChildAlias());
            ASSERT_TRUE(paneLink.has_value());
            // Meanwhile another program sends a key of Goodbye to the object.
            storeKey("goodbyech", "1", 2, "PHGreeting", c.objectId, 3);
            // Reset after setup, so only loads caused by the command are counted.
            paneLoads = 0;
            menu().LinkSignIn->trigger();
            // Sign In writes action 2 with conversation SubSignIn to the link the button named.
            EXPECT_EQ(stored(), "2|SubSignIn");
            EXPECT_EQ(paneLoads, 1);
            QString id;
            qint16 type = -1;
            EXPECT_TRUE(pane().ShownObject(id, type));
            EXPECT_EQ(id, c.objectId);
            EXPECT_EQ(type, c.nodeType);
            EXPECT_EQ(f.control<QLineEdit>(c.link.box)->text(), "Route to Subscriber Sign In");
            EXPECT_EQ(grid().cellText(0, TreeColumn::Conversation) != "marked", rowsShown) << "the tree was built again";
            // With rows shown, the tree is rebuilt and its row is rebuiltRow: the object's first
            // row, else the root. With rows hidden, the row stays as it was.
            EXPECT_EQ(grid().row(), rowsShown ? row(c.rebuiltRow) : rowBefore);
            // The root row is skipped. List cases with hidden rows are skipped too, since their
            // tree row never showed the object.
            if (grid().row() > 0 && (rowsShown || !c.listEntry)) {
                EXPECT_EQ(objectId(grid().row()), c.objectId) << "the tree's row is the pane's object";
            }
            // The references and the popup are the pane's object's: a new tree's row that shows it
            // sets the popup for its link, as a click on the row does; else the popup stays on the
            // link the pane's Set named.
            EXPECT_EQ(referencesShown(), referencesOf(c.objectId));
            // The reference added after the click shows, so the references were read after the
            // write.
            EXPECT_TRUE(referencesShown().contains(goodbyeId));
            const std::optional<ChosenLink> acted = popUpState().commandLink();
            // When the rebuilt tree's row shows the object, the popup follows that row, as a click
            // would. Its command link belongs to the row's parent, and the root row has none.
            if (rowsShown && objectId(grid().row()) == c.objectId) {
                EXPECT_FALSE(popUpState().bLinkFromTab());
                EXPECT_EQ(acted.has_value(), grid().row() > 0);
                if (acted) {
                    EXPECT_EQ(acted->ownerId, objectId(grid().parentRow(grid().row())));
                }
            } else {
                // Otherwise, the popup keeps the link the pane's button named: the same owner and
                // the same record.
                EXPECT_TRUE(popUpState().bLinkFromTab());
                ASSERT_TRUE(acted.has_value());
                EXPECT_EQ(acted->ownerId, c.objectId);
                EXPECT_EQ(acted->recordId, paneLink->recordId);
            }

            // The next Set goes to the object shown.
            f.control<QPushButton>(c.link.button)->click();
            menu().hide();
            // Hang Up stores action 1 with a null conversation, on the object the pane still
            // shows, and reports no message.
            menu().LinkHangUp->trigger();
            EXPECT_EQ(stored(), "1|<null>");
            EXPECT_EQ(f.control<QLineEdit>(c.link.box)->text(), "Hang Up");
            EXPECT_TRUE(pane().ShownObject(id, type));
            EXPECT_EQ(id, c.objectId);
            EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
        }
    }
}

} // namespace
