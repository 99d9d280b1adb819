/*
 * Tests the commands that point a link (a menu key, a greeting's after-greeting action, an
 * after-message action or an exit) at a call handler, interviewer, subscriber or directory handler
 * chosen in a scripted dialog. Each test first arranges the tree row or the pane's Set button that
 * names the link, and scripts the dialog's pick. Through whileShown it can also run side effects
 * while the dialog is open, such as creating, deleting or changing rows. It then triggers the menu
 * action and checks the stored columns, the change-log lines, the redrawn tree row or pane box,
 * and any messages. The fixture's helpers read the database with plain SQL, so the checks do not
 * depend on where the recordsets were left.
 */
#include "actions/DestinationCommands.h"

#include "actions/ActionsFixture.h"
#include "dialogs/HandlerCreation.h"
#include "fakes/ScriptedDialogs.h"
#include "pane/PropertyPane.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace TreeNodeType;

// Holds the scripted dialogs in a base of its own. Bases are constructed in declaration order, so
// listing this one before ActionsFixture makes dialogs exist before the fixture's constructor
// receives its address.
struct DialogsFirst {
    ScriptedDialogs dialogs;
};

// The base order is required: if ActionsFixture came first, it would be handed the address of a
// member that has not been constructed yet.
class DestinationCommandsTest : public ::testing::Test, public DialogsFirst, public ActionsFixture {
protected:
    DestinationCommandsTest()
        : ActionsFixture(&dialogs)
    {
        // The creations give new questions a silent recording of their own.
        f.installEmptyWav();
    }

    // The change lines but the greeting-file repairs that loading a page makes.
    QStringList updateLines() const
    {
        // Starts from every change line the fixture reports, in log order.
        QStringList lines = ActionsFixture::updateLines();
        // A line is dropped only when it names both MessagingRule and StreamPath. MessagingRule
        // lines for Action, ConversationName and the destination columns are kept, so counts taken
        // before and after a trigger compare only the link's own lines.
        lines.removeIf([](const QString& l) { return l.contains(", MessagingRule, ") && l.contains(", StreamPath, "); });
        return lines;
    }
    // Finds an interview handler's object id from its alias. directoryId does the same in
    // NameLookupHandler.
    QString interviewId(const QString& alias) const { return idOf("InterviewHandler", "InterviewHandlerObjectID", alias); }
    QString directoryId(const QString& alias) const { return idOf("NameLookupHandler", "NameLookupHandlerObjectID", alias); }
    // Every stored question of a handler: "alias|text|path|limit", in order.
    QString questionsOf(const QString& handlerId) const
    {
        // Each question's four columns are coalesced to empty text, so a null column still gives
        // an empty segment and every question has exactly three '|'. The outer coalesce turns "no
        // questions" into an empty string instead of null. Example: alias 1, text 'B only', path
        // 'b.wav', limit 20 gives "1|B only|b.wav|20". Two questions give one ';'.
        return f.site
            .scalar("SELECT coalesce(group_concat(q, ';'), '') FROM (SELECT Alias || '|' || coalesce(StreamText, '') || '|' || "
                    "coalesce(StreamPath, '') || '|' || coalesce(MaxMsgLength, '') AS q FROM InterviewQuestion "
                    "WHERE ParentObjectID = ? ORDER BY Alias)",
                    {handlerId})
            .toText();
    }
    // The property pane owned by the program under test; every pane helper goes through it.
    PropertyPane& pane() { return f.program->pane(); }
    void showInPane(const QString& id, qint16 nodeType)
    {
        // Fails the test if the pane cannot switch to the tab for this node type. LoadTabInfo then
        // fills that tab for the given object id.
        ASSERT_TRUE(pane().ShowNodeTypeTab(nodeType));
        pane().LoadTabInfo(id, nodeType);
    }
    void press(const char* button)
    {
        // Clicks a Set or Change button on the pane by its object name. This is what names the
        // link that the popup's commands act on.
        f.control<QPushButton>(button)->click();
        // Hides the popup menu after the click, so the test can go on to trigger its actions
        // directly.
        menu().hide();
    }
    // Reads the current text of a line edit on the pane, the box that shows a link's description.
    QString box(const char* name) { return f.control<QLineEdit>(name)->text(); }
    QString databaseText() const
    {
        // Builds a snapshot of the whole database in one string: every key's action, conversation
        // and destination, then every messaging rule's action and destination, then every
        // directory handler's exit action and object, then the number of questions. Comparing two
        // snapshots shows whether anything at all was written. In SQLite, an empty table would
        // give a null group_concat and make the whole result null.
        return f.site
            .scalar("SELECT (SELECT group_concat(coalesce(Action, '') || coalesce(ConversationName, '') || "
                    "coalesce(DestinationObjectID, ''), ',') FROM MenuEntry) || (SELECT group_concat(coalesce(Action, '') || "
                    "coalesce(DestinationObjectID, ''), ',') FROM MessagingRule) || (SELECT group_concat(coalesce(ExitAction, '') "
                    "|| coalesce(ExitObjectID, ''), ',') FROM NameLookupHandler) || (SELECT count(*) FROM InterviewQuestion)")
            .toText();
    }
};

// Checks every destination command from the tree in turn. Each one must show exactly its own
// dialog, store the key, log four lines and redraw the row with the new destination.
TEST_F(DestinationCommandsTest, EachCommandFromTheTreeStoresLogsAndRedrawsTheKey)
{
    // Call handler, interview handler, a subscriber's own handler and a directory handler, each
    // found by alias.
    const QString salesId = handlerId("salesch");
    const QString feedback = interviewId("customerfeedback");
    const QString benHandler = ownHandlerOf("bcarter");
    const QString directory = directoryId("companydirectory");
    // One row per menu item. type carries the leading space the log writes before numbers, as in "
    // 3". nodeType is the tree type the row must take, and dialog is the object name of the dialog
    // expected.
    struct Case {
        const char* item;
        std::function<void()> script;
        QString stored; // action|conversation|destination|type|locked
        QString conversation, destination, type;
        qint16 nodeType;
        const char* dialog;
    };
    // A call handler and a subscriber both store PHTransfer with type 3. For the subscriber the
    // destination is its own call handler. An interviewer stores CHInterview with type 5, and a
    // directory handler stores AD with type 6.
    const Case cases[] = {
        {"LinkCallHandler", [&] { dialogs.pickCallHandler(salesId); }, "2|PHTransfer|" + salesId + "|3|0", "PHTransfer", salesId,
         " 3", CallHandler, "frmMakeNewCallHandler"},
        {"LinkInterviewer", [&] { dialogs.pickInterviewer(feedback); }, "2|CHInterview|" + feedback + "|5|0", "CHInterview",
         feedback, " 5", Interviewer, "frmMakeNewInterviewer"},
        {"LinkSubscriber", [&] { dialogs.pickSubscriber(benHandler); }, "2|PHTransfer|" + benHandler + "|3|0", "PHTransfer",
         benHandler, " 3", Subscriber, "frmSubscriberSearch"},
        {"LinkDirectoryHandler", [&] { dialogs.pickDirectoryHandler(directory); }, "2|AD|" + directory + "|6|0", "AD", directory,
         " 6", DirectoryHandler, "frmMakeNewDirectoryHandler"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the menu item under test.
        SCOPED_TRACE(c.item);
        // Puts key 0 back to action 1 with no conversation, destination or type before each case,
        // then rebuilds the tree, so every case starts from the same row whatever the previous
        // case stored.
        storeKey("openinggreetingch", "0", 1, Variant::null(), Variant::null(), Variant::null());
        rebuild();
        // Finds the tree row for key 0 under the current object.
        const int key = row({"0"});
        select(key);
        // The line count before the trigger, so that only the lines this case adds are compared.
        const int linesBefore = updateLines().size();
        dialogs.shown.clear();
        // Scripts the pick before the trigger; the dialog returns it when shown.
        c.script();
        f.control<QAction>(c.item)->trigger();
        // Exactly one dialog is shown, the one for this item.
        EXPECT_EQ(dialogs.shown, QStringList{c.dialog});
        // The stored key in the "action|conversation|destination|type|locked" form.
        EXPECT_EQ(keyRow("openinggreetingch", "0"), c.stored);
        // The four log lines come in a fixed order: Action, ConversationName,
        // DestinationObjectIDType, then DestinationObjectID.
        EXPECT_EQ(updateLines().mid(linesBefore),
                  QStringList({keyLine("0", "openinggreetingch", "Action", " 2"),
                               keyLine("0", "openinggreetingch", "ConversationName", c.conversation),
                               keyLine("0", "openinggreetingch", "DestinationObjectIDType", c.type),
                               keyLine("0", "openinggreetingch", "DestinationObjectID", c.destination)}));
        // The row is redrawn with the destination's node type and object id, not left on the old
        // ones.
        EXPECT_EQ(type(key), c.nodeType);
        EXPECT_EQ(objectId(key), c.destination);
        // The redrawn row marks the item just used as its checked destination.
        EXPECT_EQ(checkedItems().first(), QString(c.item)) << "the row shown again marks its new destination";
    }
    // No case may raise a message; the join shows them if one does.
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// No pick is scripted, so each dialog closes without a choice.
TEST_F(DestinationCommandsTest, ACancelledDialogChangesNothing)
{
    select(row({"1"}));
    const QString before = databaseText();
    const QString rowText = text(row({"1"}));
    // Tries every destination command on key 1 in turn.
    for (const char* item : {"LinkCallHandler", "LinkInterviewer", "LinkSubscriber", "LinkDirectoryHandler"}) {
        SCOPED_TRACE(item);
        dialogs.shown.clear();
        f.control<QAction>(item)->trigger();
        // Each command still shows its dialog once.
        EXPECT_EQ(dialogs.shown.size(), 1);
    }
    // Nothing is written to any table.
    EXPECT_EQ(databaseText(), before);
    // Nothing is logged.
    EXPECT_TRUE(updateLines().isEmpty());
    // The key's row text is unchanged.
    EXPECT_EQ(text(row({"1"})), rowText);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// Pointing a key at one interview handler, or at one created in the dialog, must not add, drop or
// move any handler's questions.
TEST_F(DestinationCommandsTest, SendingToAnotherInterviewHandlerLeavesEveryHandlersQuestions)
{
    const QString a = interviewId("customerfeedback");
    const QString b = interviewId("interviewtemplate");
    // Gives handler B a question of its own, so that copying B's questions anywhere would show.
    f.site.execute("INSERT INTO InterviewQuestion (ParentObjectID, Alias, StreamText, StreamPath, MaxMsgLength, UID) "
                   "VALUES (?, 1, 'B only', 'b.wav', 20, 90)",
                   {b});
    // Requeries so the recordsets see the row inserted behind their back.
    state().cache.RequeryAllRecordsets();
    // Snapshots both handlers' questions before any link is made.
    const QString questionsA = questionsOf(a);
    const QString questionsB = questionsOf(b);
    // A must already have questions, or comparing it before and after would prove nothing.
    ASSERT_FALSE(questionsA.isEmpty());

    // Handler A in the pane, then a key sent to handler B, picked.
    const int key = row({"1"});
    // The tree row is key 1, while the pane is on handler A.
    select(key);
    // Handler A stays in the pane while the key is pointed at handler B.
    showInPane(a, Interviewer);
    dialogs.pickInterviewer(b);
    menu().LinkInterviewer->trigger();
    // The key now leads to handler B as an interviewer, type 5.
    EXPECT_EQ(keyRow("openinggreetingch", "1"), "2|CHInterview|" + b + "|5|0");
    // Neither handler's questions change.
    EXPECT_EQ(questionsOf(a), questionsA);
    EXPECT_EQ(questionsOf(b), questionsB);

    // A handler created in the dialog keeps exactly the question it was made with.
    QString created;
    // Runs while the dialog is open: it creates a handler from B and picks it, as a user creating
    // one in the dialog would.
    dialogs.whileShown = [&] {
        created = createInterviewHandler(state(), b, "Exit Survey", QString());
        dialogs.pickInterviewer(created);
    };
    // A second key, with the pane again on handler A.
    select(row({"2"}));
    showInPane(a, Interviewer);
    menu().LinkInterviewer->trigger();
    // The creation must have run, or the checks below would pass on nothing.
    ASSERT_FALSE(created.isEmpty());
    // No ';' means exactly one question.
    EXPECT_EQ(questionsOf(created).count(';'), 0);
    // That question is the default one, with alias 1, text "Question Text" and a path starting
    // "iq_", not B's "B only".
    EXPECT_TRUE(questionsOf(created).startsWith("1|Question Text|iq_"));
    // Neither A's nor B's questions change.
    EXPECT_EQ(questionsOf(a), questionsA);
    EXPECT_EQ(questionsOf(b), questionsB);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// Sets handler A's after-message action to a handler created in the dialog. The link must be
// written to A, the handler shown in the pane.
TEST_F(DestinationCommandsTest, AnInterviewHandlersAfterMessageLinkGoesToTheHandlerShownNotTheOneCreated)
{
    const QString a = interviewId("customerfeedback");
    const QString questionsA = questionsOf(a);
    showInPane(a, Interviewer);
    // Names A's AfterMessage link as the one to change.
    press("cmdInterviewerProfileChangeAfterMessageAction");
    QString created;
    // Creates a handler from A itself while the dialog is open, then picks it.
    dialogs.whileShown = [&] {
        created = createInterviewHandler(state(), a, "Exit Survey", QString());
        dialogs.pickInterviewer(created);
    };
    // Taken before the trigger, because the creation inside the dialog logs lines of its own.
    const int linesBefore = updateLines().size();
    // Triggers the command with A still in the pane.
    menu().LinkInterviewer->trigger();
    // The creation must have run for the checks below to mean anything.
    ASSERT_FALSE(created.isEmpty());
    // A's after-message link leads to the created handler as an interviewer.
    EXPECT_EQ(linkColumns("InterviewHandler", "AfterMessage", "InterviewHandlerObjectID", a), "2|CHInterview|" + created + "|5");
    // The created handler's own after-message link does not lead to itself, so the link was not
    // written to the created handler.
    EXPECT_NE(linkColumns("InterviewHandler", "AfterMessage", "InterviewHandlerObjectID", created).section('|', 2, 2), created);
    // The created handler's question, then the link.
    EXPECT_EQ(updateLines().mid(linesBefore + 4),
              QStringList({line("Interviewer", "customerfeedback", "AfterMessageAction", " 2"),
                           line("Interviewer", "customerfeedback", "AfterMessageConversation", "CHInterview"),
                           line("Interviewer", "customerfeedback", "AfterMessageObjectIDType", " 5"),
                           line("Interviewer", "customerfeedback", "AfterMessageObjectID", created)}));
    // The pane's box is refilled with the new destination's name.
    EXPECT_EQ(box("txtInterviewerAfterMessageAction"), "Send to interviewer: Exit Survey");
    // The interview handler recordset is left on A.
    EXPECT_EQ(state().cache.rsInterviewHandler.field("InterviewHandlerObjectID").toText(), a);
    // A's questions are untouched.
    EXPECT_EQ(questionsOf(a), questionsA);
    // Three '|' means the created handler has exactly one four-field question.
    EXPECT_EQ(questionsOf(created).count('|'), 3);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// When the key update is refused, the handler already created in the dialog stays stored. The
// message adds a sentence saying the link was not made.
TEST_F(DestinationCommandsTest, ACreatedHandlerWhoseLinkIsRefusedStaysWithItsQuestionAndTheMessageSaysSo)
{
    // Interview handler to create the new one from.
    const QString templateId = interviewId("interviewtemplate");
    // Key 1 is the link to be refused.
    const int key = row({"1"});
    select(key);
    // The key's stored form before the trigger.
    const QString keyBefore = keyRow("openinggreetingch", "1");
    // Any update to MenuEntry aborts with 'key locked', so writing the key fails after the handler
    // exists.
    f.site.exec("CREATE TRIGGER refused BEFORE UPDATE ON MenuEntry BEGIN SELECT RAISE(ABORT, 'key locked'); END;");
    // Files in the stream folder before, so the only new file can be found later.
    const QStringList filesBefore = QDir(f.site.streamFilesPath()).entryList(QDir::Files);
    // Works on the raw log text rather than updateLines, so lines for the new handler and its
    // question are counted too.
    const int linesBefore = f.changeLogText().split("\r\n").size();
    QString created;
    // Creates a handler from the template while the dialog is open and reports it as created.
    dialogs.whileShown = [&] {
        created = createInterviewHandler(state(), templateId, "Exit Survey", QString());
        dialogs.createdInterviewer(created);
    };
    // Triggers the command whose key update the trigger refuses.
    menu().LinkInterviewer->trigger();
    ASSERT_FALSE(created.isEmpty());

    // Exactly one message, holding both the database error and the note about the handler.
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("(error):")) << messages()[0].toStdString();
    EXPECT_TRUE(messages()[0].endsWith("key locked) in procedure linkProcessLinkInfo of Form frmMain\r\n"
                                       "The new interview handler was created; the link to it was not made."))
        << messages()[0].toStdString();
    // The key is as it was; the handler and its question are stored, with the question's file.
    EXPECT_EQ(keyRow("openinggreetingch", "1"), keyBefore);
    // The created handler's only question, with its fields.
    const QString question = questionsOf(created);
    // The question's path is built from the handler's name and the alias, "iq_ExitSurvey_1_", and
    // ends in .wav. Its limit is 30.
    EXPECT_TRUE(question.startsWith("1|Question Text|iq_ExitSurvey_1_") && question.endsWith(".wav|30")) << question.toStdString();
    // The third field of the question is its stream file path.
    const QString file = question.section('|', 2, 2);
    QStringList files = QDir(f.site.streamFilesPath()).entryList(QDir::Files);
    // Taking out the question's file must leave exactly the files there were before, so that file
    // is the only one added.
    files.removeOne(file);
    EXPECT_EQ(files, filesBefore);
    // The log holds what was stored and nothing of the link.
    auto questionLine = [&](const char* column, const QString& value) {
        // A log line for one column of the created handler's question 1.
        return ChangeLogLine(f.clock.now(), "UPDATE", "InterviewQuestion", "1", "InterviewHandler", "ExitSurvey", column, value);
    };
    // Splitting on CRLF leaves an empty last element when the log ends in CRLF, so the first new
    // line sits at linesBefore - 1. Example: "a\r\nb\r\n" splits to 3 parts; after adding "c\r\n",
    // mid(2) gives "c" and "", and the empty one is then removed.
    QStringList logged = f.changeLogText().split("\r\n").mid(linesBefore - 1);
    logged.removeAll(QString());
    // A NEW line for the handler, then its question's Alias, StreamPath, StreamText and
    // MaxMsgLength. There is no MenuEntry line.
    EXPECT_EQ(logged, QStringList({ChangeLogLine(f.clock.now(), "NEW", "InterviewHandler", "ExitSurvey", std::nullopt, std::nullopt,
                                                 std::nullopt, created),
                                   questionLine("Alias", "1"), questionLine("StreamPath", file),
                                   questionLine("StreamText", "Question Text"), questionLine("MaxMsgLength", " 30")}));
}

// The greeting is written for the handler in the pane even when the dialog leaves the recordsets
// on another handler's rows.
TEST_F(DestinationCommandsTest, AGreetingIsWrittenForTheHandlerShownWhereverTheDialogLeftTheRecordsets)
{
    // The dialog leaves the recordsets on this handler; the greeting belongs to the other one.
    const QString goodbye = handlerId("goodbyech");
    const QString salesId = handlerId("salesch");
    showInPane(salesId, CallHandler);
    // The second greeting button picks the Off Hours greeting; its link alias is "AG".
    press("cmbHandlerGreetingChangeAfterGreetingAction_1"); // Off Hours
    EXPECT_EQ(popUpState().strTabChildAlias(), "AG");
    // Moves the call handler and messaging rule recordsets onto the goodbye handler's rows before
    // the pick.
    dialogs.whileShown = [&] {
        // A creation requeries and leaves the recordsets on its own rows.
        RecordsetCache& cache = state().cache;
        cache.rsCallHandler.moveFirst();
        cache.rsCallHandler.find("CallHandlerObjectID", goodbye);
        cache.rsMessagingRule.setFilter("ParentObjectID", goodbye);
        cache.rsMessagingRule.moveFirst();
        dialogs.pickCallHandler(goodbye);
    };
    // Triggers the command after the dialog has moved the recordsets.
    menu().LinkCallHandler->trigger();
    // Reads a greeting's action, conversation, destination and type straight from the table, as
    // "action|conversation|destination|type".
    const auto greeting = [&](const QString& handler, const QString& alias) {
        return f.site
            .scalar("SELECT coalesce(Action, '') || '|' || coalesce(ConversationName, '') || '|' || "
                    "coalesce(DestinationObjectID, '') || '|' || coalesce(DestinationObjectIDType, '') FROM MessagingRule "
                    "WHERE ParentObjectID = ? AND Alias = ?",
                    {handler, alias})
            .toText();
    };
    // Sales' Off Hours greeting leads to the goodbye handler.
    EXPECT_EQ(greeting(salesId, "Off Hours"), "2|PHTransfer|" + goodbye + "|3");
    // The goodbye handler's own Standard greeting, where the recordsets were left, is not the one
    // changed.
    EXPECT_NE(greeting(goodbye, "Standard"), "2|PHTransfer|" + goodbye + "|3");
    // Only the link's own lines, after updateLines drops the greeting-file repairs.
    const QStringList lines = updateLines();
    // Four lines, the first being the Action of Sales' Off Hours greeting.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0],
              ChangeLogLine(f.clock.now(), "UPDATE", "MessagingRule", "Off Hours", "CallHandler", "salesch", "Action", " 2"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// The pane is on Sales while the tree's current row shows another object. The change must leave
// the tree's opened branch, current row and pane as they were.
TEST_F(DestinationCommandsTest, AHandlerSentFromAPaneThatShowsAnotherObjectThanTheTreesRowLeavesThatRowsBranch)
{
    // The greeting is pointed at the goodbye handler from Sales' page.
    const QString goodbye = handlerId("goodbyech");
    const QString salesId = handlerId("salesch");
    // The pane shows Sales, as a pick in the object list leaves it; the tree's current row shows another object.
    for (const QStringList& treeRow : {QStringList{"3"}, QStringList{}}) {
        SCOPED_TRACE(treeRow.join('/').toStdString());
        rebuild();
        // Opens branch 2 so that one row has built children to keep.
        const int opened = open({"2"});
        select(row(treeRow));
        showInPane(salesId, CallHandler);
        // The opened branch's children, to compare after the change.
        const QStringList supportKeys = childAliases(opened);
        messages().clear();
        // The first greeting button, which is the Standard greeting.
        press("cmbHandlerGreetingChangeAfterGreetingAction_0");
        dialogs.pickCallHandler(goodbye);
        menu().LinkCallHandler->trigger();
        // Sales' Standard greeting is read by its object id, looked up from parent and alias.
        EXPECT_EQ(linkColumns("MessagingRule", "", "MessagingRuleObjectID",
                              f.site
                                  .scalar("SELECT MessagingRuleObjectID FROM MessagingRule WHERE ParentObjectID = ? AND "
                                          "Alias = 'Standard'",
                                          {salesId})
                                  .toText(),
                              "ConversationName", "DestinationObjectID"),
                  "2|PHTransfer|" + goodbye + "|3");
        EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
        // The opened branch keeps the children it had.
        EXPECT_EQ(childAliases(row({"2"})), supportKeys) << "an opened branch of another row stays built";
        // The grid stays on the tree row chosen for this pass.
        EXPECT_EQ(grid().row(), row(treeRow));
        QString id;
        qint16 nodeType = -1;
        // The pane still shows Sales.
        EXPECT_TRUE(pane().ShownObject(id, nodeType));
        EXPECT_EQ(id, salesId);
        // The box names the new destination.
        EXPECT_EQ(box("txtHandlerGreetingsAfterGreetingAction_0"), "Ring phone for: Goodbye");
    }
}

// After each way the pane comes to show an object, the references list and the popup's command
// link must match that object.
TEST_F(DestinationCommandsTest, EveryOtherWayThePaneShowsAnObjectLeavesTheReferencesAndThePopupOnIt)
{
    // The objects the cases end on: two call handlers and a subscriber's own handler.
    const QString goodbye = handlerId("goodbyech");
    const QString supportId = handlerId("supportch");
    const QString benHandler = ownHandlerOf("bcarter");
    const QString openingId = handlerId("openinggreetingch");
    struct Case {
        const char* way;
        QString objectId;
        qint16 nodeType;
        // The link the popup's commands act on: the one the pane's Set named, or, once the pane
        // shows another object than that Set's, the tree's current row's.
        bool linkFromTab;
        QString selector;
        QString linkOwner;
        std::function<void()> show;
    };
    // Links that lead to the object itself change what its references list.
    const Case cases[] = {
        {"a list entry picked after a Set on another object's page", goodbye, CallHandler, false, "1", openingId,
         [&] {
             select(row({"1"}));
             press("cmbHandlerGreetingChangeAfterGreetingAction_0");
             pickFromList(0, "goodbyech");
         }},
        {"a Set with the object list in front", goodbye, CallHandler, true, "AM", goodbye,
         [&] {
             pickFromList(0, "goodbyech", false);
             press("cmdHandlerSetAfterMessageAction");
             dialogs.pickCallHandler(goodbye);
             menu().LinkCallHandler->trigger();
         }},
        {"a Set on a page the tree's row does not show", supportId, CallHandler, true, "AG", supportId,
         [&] {
             pickFromList(0, "supportch");
             press("cmbHandlerGreetingChangeAfterGreetingAction_0");
             dialogs.pickCallHandler(supportId);
             menu().LinkCallHandler->trigger();
         }},
        {"a subscriber's exit", benHandler, Subscriber, true, "SubExit", benHandler,
         [&] {
             select(row({"1"}));
             open({"1"});
             select(row({"1", "1"}));
             press("cmdSubscriberConversationExitAction");
             dialogs.pickSubscriber(benHandler);
             menu().LinkSubscriber->trigger();
         }},
        {"the references switched off and on while the pane shows a list entry", goodbye, CallHandler, false, "0", openingId,
         [&] {
             pickFromList(0, "goodbyech");
             option("ShowReferences")->trigger();
             option("ShowReferences")->trigger();
         }},
        {"Send To Subscriber on a page the tree's row does not show", goodbye, CallHandler, true, "AG", goodbye,
         [&] {
             pickFromList(0, "goodbyech");
             press("cmbHandlerGreetingChangeAfterGreetingAction_0");
             dialogs.pickSubscriber(benHandler);
             menu().LinkSubscriber->trigger();
         }},
    };
    // Each case starts from a rebuilt tree, row 0 chosen and no messages.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        rebuild();
        select(row({"0"}));
        messages().clear();
        c.show();
        EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
        QString id;
        qint16 nodeType = -1;
        EXPECT_TRUE(pane().ShownObject(id, nodeType));
        EXPECT_EQ(id, c.objectId);
        EXPECT_EQ(nodeType, c.nodeType);
        // The references shown are exactly the shown object's.
        EXPECT_EQ(referencesShown(), referencesOf(c.objectId));
        // Whether the link comes from the tab or from the tree's row.
        EXPECT_EQ(popUpState().bLinkFromTab(), c.linkFromTab);
        // The link the popup's commands would act on must exist, with the expected selector and
        // owner.
        const std::optional<ChosenLink> acted = popUpState().commandLink();
        ASSERT_TRUE(acted.has_value());
        EXPECT_EQ(acted->selector, c.selector);
        EXPECT_EQ(acted->ownerId, c.linkOwner);
    }
    // Each link changed to lead to its own object is listed as a reference.
    EXPECT_TRUE(referencesOf(goodbye).contains(goodbye));
    EXPECT_TRUE(referencesOf(supportId).contains(supportId));
    // For the subscriber's handler only the first '|' section is checked.
    EXPECT_TRUE(referencesOf(benHandler).section('|', 0, 0).contains(benHandler));
}

// If the object the page remembered is deleted while the dialog is open, nothing is written and
// the message names the missing object.
TEST_F(DestinationCommandsTest, SendToCallHandlerStopsWhenARememberedObjectIsGone)
{
    const QString salesId = handlerId("salesch");
    const QString ben = subscriberId("bcarter");
    const QString benHandler = ownHandlerOf("bcarter");
    // The subscriber's page leaves the subscriber current; another tool deletes it meanwhile.
    showInPane(benHandler, Subscriber);
    press("cmdSubscriberConversationExitAction");
    // The subscriber's exit link before the attempt.
    const QString exitBefore = linkColumns("Subscriber", "Exit", "SubscriberObjectID", ben);
    // Another tool deletes the subscriber while the dialog is open, before the pick is returned.
    dialogs.whileShown = [&] {
        f.site.execute("DELETE FROM Subscriber WHERE SubscriberObjectID = ?", {ben});
        dialogs.pickCallHandler(salesId);
    };
    // Triggers the command after the subscriber is gone.
    menu().LinkCallHandler->trigger();
    // The message gives the id searched for.
    EXPECT_EQ(messages(), QStringList{"Error in LinkcreateNewCallHandler - could not find subscriber with object id=" + ben});
    // Nothing reaches the log.
    EXPECT_TRUE(updateLines().isEmpty());
    messages().clear();
    // Stops the deletion from running on later dialogs.
    dialogs.whileShown = nullptr;

    // The handler shown is deleted while the dialog is open: the message names the id searched.
    const QString goodbye = handlerId("goodbyech");
    // The pane shows the goodbye handler, which is deleted next.
    showInPane(goodbye, CallHandler);
    // Names the handler's AfterMessage link as the one to change.
    press("cmdHandlerSetAfterMessageAction");
    // Deletes the handler shown while the dialog is open.
    dialogs.whileShown = [&] {
        f.site.execute("DELETE FROM CallHandler WHERE CallHandlerObjectID = ?", {goodbye});
        dialogs.pickCallHandler(salesId);
    };
    // Triggers the command after the handler is gone.
    menu().LinkCallHandler->trigger();
    // The message names the deleted handler's id, not the one picked.
    EXPECT_EQ(messages(), QStringList{"Error in LinkcreateNewCallHandler - could not find new handler with object id=" + goodbye});
    // Nothing reaches the log.
    EXPECT_TRUE(updateLines().isEmpty());
    // The exit link read at the start was not empty.
    EXPECT_EQ(exitBefore.isEmpty(), false);
}

// A directory handler's Zero exit set to a handler created in the dialog is written to the handler
// shown, and its box is refilled.
TEST_F(DestinationCommandsTest, ADirectoryExitGoesToTheDirectoryHandlerShownAndItsBoxShowsTheNewLink)
{
    const QString directory = directoryId("companydirectory");
    showInPane(directory, DirectoryHandler);
    // Names the directory handler's Zero exit as the link to change.
    press("cmdDirectoryHandlerSetZeroExit");
    QString created;
    // Creates a directory handler while the dialog is open and picks it.
    dialogs.whileShown = [&] {
        created = createDirectoryHandler(state(), "Staff Directory", QString());
        dialogs.pickDirectoryHandler(created);
    };
    // Taken before the trigger, because the creation inside the dialog logs lines of its own.
    const int linesBefore = updateLines().size();
    // Triggers the command with the directory handler still in the pane.
    menu().LinkDirectoryHandler->trigger();
    // The creation must have run for the checks below to mean anything.
    ASSERT_FALSE(created.isEmpty());
    // The shown handler's Zero exit leads to the created one, with AD and type 6.
    EXPECT_EQ(linkColumns("NameLookupHandler", "Zero", "NameLookupHandlerObjectID", directory), "2|AD|" + created + "|6");
    // The created handler's own Zero exit does not lead to itself.
    EXPECT_NE(linkColumns("NameLookupHandler", "Zero", "NameLookupHandlerObjectID", created).section('|', 2, 2), created);
    // The four lines name the shown handler's Zero columns, in the order Action, Conversation,
    // ObjectIDType, ObjectID.
    EXPECT_EQ(updateLines().mid(linesBefore), QStringList({line("DirectoryHandler", "companydirectory", "ZeroAction", " 2"),
                                                           line("DirectoryHandler", "companydirectory", "ZeroConversation", "AD"),
                                                           line("DirectoryHandler", "companydirectory", "ZeroObjectIDType", " 6"),
                                                           line("DirectoryHandler", "companydirectory", "ZeroObjectID", created)}));
    // The box is refilled with the new link's description.
    EXPECT_EQ(box("txtDirectoryHandlerZeroExitAction"), "Route to Alpha Directory");
    // The directory handler recordset is left on the handler shown.
    EXPECT_EQ(state().cache.rsNameLookupHandler.field("NameLookupHandlerObjectID").toText(), directory);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();

    // A fixed action from the same button refills the box too.
    press("cmdDirectoryHandlerSetZeroExit");
    // Hang Up stores action 1 with the other three columns null.
    menu().LinkHangUp->trigger();
    // The link holds action 1 and nothing else.
    EXPECT_EQ(linkColumns("NameLookupHandler", "Zero", "NameLookupHandlerObjectID", directory), "1|<null>|<null>|<null>");
    // The box is refilled for a fixed action too.
    EXPECT_EQ(box("txtDirectoryHandlerZeroExitAction"), "Hang Up");
}

// A subscriber's exit pointed at another subscriber changes only that subscriber's page. The
// tree's current row is left as it was.
TEST_F(DestinationCommandsTest, ASubscribersExitSentToASubscriberReloadsOnlyItsPage)
{
    const QString ben = subscriberId("bcarter");
    const QString benHandler = ownHandlerOf("bcarter");
    // Key 0 is the tree's current row, whose text must not change.
    const int key = row({"0"});
    select(key);
    // The row's text before the change.
    const QString rowText = text(key);
    // The pane shows the subscriber whose exit is changed.
    showInPane(benHandler, Subscriber);
    // Names the subscriber's exit as the link to change.
    press("cmdSubscriberConversationExitAction");
    // The other subscriber's own handler is the destination.
    const QString otherHandler = ownHandlerOf("amoreno");
    // The other subscriber must have a handler of its own.
    ASSERT_FALSE(otherHandler.isEmpty());
    dialogs.pickSubscriber(otherHandler);
    // Triggers Send To Subscriber with the pick in place.
    menu().LinkSubscriber->trigger();
    // The exit leads to the other subscriber's own handler, stored as PHTransfer with type 3.
    EXPECT_EQ(linkColumns("Subscriber", "Exit", "SubscriberObjectID", ben), "2|PHTransfer|" + otherHandler + "|3");
    EXPECT_EQ(updateLines().size(), 4);
    // The tree row's text is unchanged.
    EXPECT_EQ(text(key), rowText);
    // The grid stays on key 0.
    EXPECT_EQ(grid().row(), key);
    EXPECT_TRUE(popUpState().bLinkFromTab()) << "no row change ran";
    // The pane's exit box still has text.
    EXPECT_FALSE(box("txtSubscriberConversationExitAction").isEmpty());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// Every Set button sends its own link to a picked directory handler. Each link is checked through
// its own table and columns.
TEST_F(DestinationCommandsTest, EverySetButtonSendsItsOwnLinkToAPickedDirectoryHandler)
{
    const QString salesId = handlerId("salesch");
    const QString benHandler = ownHandlerOf("bcarter");
    const QString ben = subscriberId("bcarter");
    const QString feedback = interviewId("customerfeedback");
    const QString directory = directoryId("companydirectory");
    // Returns a reader rather than a value, so each greeting is read after its trigger, not when
    // the cases are built.
    const auto greeting = [&](const QString& handler, const QString& alias) {
        return [=, this] {
            return linkColumns("MessagingRule", "", "MessagingRuleObjectID",
                               f.site
                                   .scalar("SELECT MessagingRuleObjectID FROM MessagingRule WHERE ParentObjectID = ? AND "
                                           "Alias = ?",
                                           {handler, alias})
                                   .toText(),
                               "ConversationName", "DestinationObjectID");
        };
    };
    // Same deferred reading for a link stored in its owner's own row under a column prefix.
    const auto own = [&](const char* table, const char* prefix, const char* key, const QString& id) {
        // Each reader calls linkColumns only when the case checks it.
        return [=, this] { return linkColumns(table, prefix, key, id); };
    };
    // A parent is given only for MessagingRule lines, which log the CallHandler type and the
    // parent's alias. The other tables log no parent.
    const auto logged = [&](const QString& table, const QString& alias, const std::optional<QString>& parent,
                            const QString& column) {
        // The first logged line for each case, the Action column set to " 2".
        return ChangeLogLine(f.clock.now(), "UPDATE", table, alias, parent ? LogArg(Variant("CallHandler")) : std::nullopt,
                             parent ? LogArg(Variant(*parent)) : std::nullopt, column, " 2");
    };
    // One row per Set button: the object to show, its node type, the link's reader and its first
    // log line.
    struct Case {
        const char* button;
        QString shown;
        qint16 nodeType;
        std::function<QString()> link;
        QString firstLine;
    };
    // A subscriber's greeting and after-message action live on its own call handler's rows, so
    // they are read and logged there.
    const Case cases[] = {
        {"cmbHandlerGreetingChangeAfterGreetingAction_0", salesId, CallHandler, greeting(salesId, "Standard"),
         logged("MessagingRule", "Standard", "salesch", "Action")},
        {"cmdSubscriberGreetingChangeAfterGreetingAction_0", benHandler, Subscriber, greeting(benHandler, "Standard"),
         logged("MessagingRule", "Standard", "bcarter_ch", "Action")},
        {"cmdHandlerSetAfterMessageAction", salesId, CallHandler,
         own("CallHandler", "AfterMessage", "CallHandlerObjectID", salesId),
         logged("CallHandler", "salesch", std::nullopt, "AfterMessageAction")},
        {"cmdSubscriberMessagesChangeAfterMessageAction", benHandler, Subscriber,
         own("CallHandler", "AfterMessage", "CallHandlerObjectID", benHandler),
         logged("CallHandler", "bcarter_ch", std::nullopt, "AfterMessageAction")},
        {"cmdInterviewerProfileChangeAfterMessageAction", feedback, Interviewer,
         own("InterviewHandler", "AfterMessage", "InterviewHandlerObjectID", feedback),
         logged("Interviewer", "customerfeedback", std::nullopt, "AfterMessageAction")},
        {"cmdSubscriberConversationExitAction", benHandler, Subscriber, own("Subscriber", "Exit", "SubscriberObjectID", ben),
         logged("Subscriber", "bcarter", std::nullopt, "ExitAction")},
        {"cmdDirectoryHandlerSetExit", directory, DirectoryHandler,
         own("NameLookupHandler", "Exit", "NameLookupHandlerObjectID", directory),
         logged("DirectoryHandler", "companydirectory", std::nullopt, "ExitAction")},
        {"cmdDirectoryHandlerSetNoInputExit", directory, DirectoryHandler,
         own("NameLookupHandler", "NoInput", "NameLookupHandlerObjectID", directory),
         logged("DirectoryHandler", "companydirectory", std::nullopt, "NoInputAction")},
        {"cmdDirectoryHandlerSetNoSelectionExit", directory, DirectoryHandler,
         own("NameLookupHandler", "NoSelection", "NameLookupHandlerObjectID", directory),
         logged("DirectoryHandler", "companydirectory", std::nullopt, "NoSelectionAction")},
    };
    // Each case requeries first, so earlier cases leave no recordset position behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        state().cache.RequeryAllRecordsets();
        // Shows the case's object, then presses its Set button.
        showInPane(c.shown, c.nodeType);
        press(c.button);
        // Taken after the press, so only the trigger's lines are compared.
        const int linesBefore = updateLines().size();
        dialogs.pickDirectoryHandler(directory);
        // Triggers Send To Directory Handler for the link this button named.
        menu().LinkDirectoryHandler->trigger();
        // Every link ends as AD, type 6, leading to the directory handler.
        EXPECT_EQ(c.link(), "2|AD|" + directory + "|6");
        // Only the lines this case added.
        const QStringList lines = updateLines().mid(linesBefore);
        // Exactly four lines per case, the first being the link's Action.
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0], c.firstLine);
    }
    // The box for the last button pressed shows the new link.
    EXPECT_EQ(box("txtDirectoryHandlerNoSelectionExitAction"), "Route to Alpha Directory");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// Another program deletes the object picked while the dialog is open: the link is not written and
// not logged, one message says so, and the tree and the pane show the link stored.
TEST_F(DestinationCommandsTest, ADestinationPickedAndDeletedMeanwhileIsNeitherStoredNorLogged)
{
    // The single message every case must raise: the object chosen was deleted by another program,
    // so nothing was written.
    const QString refused = "(error):-2147217864 (The object chosen for this change has been deleted by another program. "
                            "Nothing was written.) in procedure linkProcessLinkInfo of Form frmMain";
    // Sales owns the greeting changed from the pane.
    const QString salesId = handlerId("salesch");
    // Handlers nothing leads to, so that no other row shows them gone.
    const QString forGreeting = createCallHandler(state(), handlerId("goodbyech"), "Farewell", QString());
    const QString forKey = createCallHandler(state(), handlerId("goodbyech"), "Adieu", QString());
    ASSERT_FALSE(forGreeting.isEmpty() || forKey.isEmpty());
    // The object id of Sales' Standard greeting, so it can be read directly.
    const QString standard =
        f.site.scalar("SELECT MessagingRuleObjectID FROM MessagingRule WHERE ParentObjectID = ? AND Alias = 'Standard'", {salesId})
            .toText();
    // Deferred readers, so each value is taken at the moment it is checked.
    const auto greeting = [&] {
        return linkColumns("MessagingRule", "", "MessagingRuleObjectID", standard, "ConversationName", "DestinationObjectID");
    };
    // Key 1 under the opening greeting, in its stored form.
    const auto key = [&] { return keyRow("openinggreetingch", "1"); };
    // The tree text for key 1.
    const auto keyText = [&] { return text(row({"1"})); };
    // One row per way a link is set: what names the link, the command, the row deleted and how the
    // link is read and shown.
    struct Case {
        const char* way;
        std::function<void()> set; // the Set pressed or the row chosen
        const char* item;
        const char* table; // what the other program deletes
        const char* keyColumn;
        QString id;
        std::function<QString()> link;
        std::function<QString()> shown; // the box or the tree row that shows the link
    };
    // Subscriber and interview handler destinations are removed by deleting the destination's own
    // row.
    const Case cases[] = {
        {"a greeting's after-greeting action, from the pane",
         [&] {
             showInPane(salesId, CallHandler);
             press("cmbHandlerGreetingChangeAfterGreetingAction_0");
         },
         "LinkCallHandler", "CallHandler", "CallHandlerObjectID", forGreeting, greeting,
         [&] { return box("txtHandlerGreetingsAfterGreetingAction_0"); }},
        // A handler the tree shows elsewhere: its rows stay as they are, and say nothing.
        {"a greeting's after-greeting action, from the pane, to a handler the tree shows",
         [&] {
             showInPane(salesId, CallHandler);
             press("cmbHandlerGreetingChangeAfterGreetingAction_0");
         },
         "LinkCallHandler", "CallHandler", "CallHandlerObjectID", handlerId("supportch"), greeting,
         [&] { return box("txtHandlerGreetingsAfterGreetingAction_0"); }},
        {"a key sent to a call handler", [&] { select(row({"1"})); }, "LinkCallHandler", "CallHandler", "CallHandlerObjectID",
         forKey, key, keyText},
        {"a key sent to a subscriber", [&] { select(row({"1"})); }, "LinkSubscriber", "CallHandler", "CallHandlerObjectID",
         ownHandlerOf("hbrandt"), key, keyText},
        {"a key sent to an interview handler", [&] { select(row({"1"})); }, "LinkInterviewer", "InterviewHandler",
         "InterviewHandlerObjectID", interviewId("customerfeedback"), key, keyText},
    };
    // Each case starts from a rebuilt tree.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        rebuild();
        // Names the link, then records how it is stored and shown before the attempt.
        c.set();
        const QString linkBefore = c.link();
        const QString shownBefore = c.shown();
        // The log size before the attempt.
        const int linesBefore = updateLines().size();
        messages().clear();
        // The pick is returned and the picked row deleted while the dialog is still open, so the
        // destination is gone before the link is written.
        dialogs.whileShown = [&] {
            const QString item = c.item;
            // Uses the pick call that matches the menu item.
            if (item == "LinkCallHandler")
                dialogs.pickCallHandler(c.id);
            else if (item == "LinkSubscriber")
                dialogs.pickSubscriber(c.id);
            else
                dialogs.pickInterviewer(c.id);
            // The table and key column are filled into the SQL text; the id is bound as a
            // parameter.
            f.site.execute(QString("DELETE FROM %1 WHERE %2 = ?").arg(c.table, c.keyColumn), {c.id});
        };
        // Triggers the command for this case.
        f.control<QAction>(c.item)->trigger();
        // Stops the deletion from running on later dialogs.
        dialogs.whileShown = nullptr;
        // One message and no other.
        EXPECT_EQ(messages(), QStringList{refused});
        // The stored link, the log size and the box or row text all equal their values from before
        // the trigger.
        EXPECT_EQ(c.link(), linkBefore);
        EXPECT_EQ(updateLines().size(), linesBefore);
        EXPECT_EQ(c.shown(), shownBefore);
    }
}

// If another tool changes the link while the dialog is open, the pick is refused and the other
// tool's value stays.
TEST_F(DestinationCommandsTest, ALinkChangedElsewhereWhileTheDialogSearchedIsNotReplacedByThePick)
{
    // The refusal reports the row could not be located because its values changed since it was
    // last read.
    const QString refused = "(error):-2147217864 (Row cannot be located for updating. Some values may have been changed since "
                            "it was last read.) in procedure linkProcessLinkInfo of Form frmMain";
    // The directory handler changed in the second half.
    const QString directory = directoryId("companydirectory");
    // From the tree: a key sent to a call handler, hung up by another tool while the dialog searched.
    const int key = row({"1"});
    // Key 1 is the link changed by the other tool.
    select(key);
    dialogs.whileShown = [&] {
        // Another tool hangs up key 1 while the dialog searches.
        storeKey("openinggreetingch", "1", 1, Variant::null(), Variant::null(), Variant::null());
        f.searchSubscribersAndCancel();
    };
    // The pick returned once the dialog closes.
    dialogs.pickCallHandler(handlerId("supportch"));
    // Triggers the command after the key has changed under it.
    menu().LinkCallHandler->trigger();
    // The single refusal message.
    EXPECT_EQ(messages(), QStringList{refused});
    // The key keeps the other tool's Hang Up, unlocked, not the picked handler.
    EXPECT_EQ(keyRow("openinggreetingch", "1"), "1|<null>|<null>|<null>|0");
    // The tree row shows the stored Hang Up.
    EXPECT_EQ(text(key), "1: Hang Up");

    // From the pane: a directory exit sent to a directory handler, the same.
    select(row({"4"}));
    // Names the directory handler's exit as the link to change.
    press("cmdDirectoryHandlerSetExit");
    dialogs.whileShown = [&] {
        // Another tool sets the exit to Hang Up while the dialog is open.
        f.site.execute("UPDATE NameLookupHandler SET ExitAction = 1, ExitConversation = NULL, ExitObjectID = NULL, "
                       "ExitObjectIDType = NULL WHERE NameLookupHandlerObjectID = ?",
                       {directory});
        f.searchSubscribersAndCancel();
    };
    // The pick returned once the dialog closes.
    dialogs.pickDirectoryHandler(directory);
    // Clears the first half's message.
    messages().clear();
    // Triggers the command after the exit has changed under it.
    menu().LinkDirectoryHandler->trigger();
    // The same refusal as from the tree.
    EXPECT_EQ(messages(), QStringList{refused});
    // The exit keeps the other tool's Hang Up.
    EXPECT_EQ(linkColumns("NameLookupHandler", "Exit", "NameLookupHandlerObjectID", directory), "1|<null>|<null>|<null>");
    // The box shows the Hang Up that is stored.
    EXPECT_EQ(box("txtDirectoryHandlerExitAction"), "Hang Up");
    // Nothing is logged, since nothing was written.
    EXPECT_TRUE(updateLines().isEmpty());
}

} // namespace
