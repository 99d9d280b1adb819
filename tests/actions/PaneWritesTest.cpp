/*
 * Drives the property pane through pairs of Set writes, each a button pressed and a popup item
 * chosen with the mouse, and checks in the site's tables and change log that the second write
 * lands on the object the pane shows. The fixture makes the window active and supplies set() for
 * one write, linkRows() to snapshot every link-holding row, and resetLinks() to put one object's
 * links back to a common start. The test first rewires menu entries under the opening greeting's
 * handler, then loops over each way of showing an object and each first and second write of its
 * kind. Each case resets, rebuilds, shows the object, writes twice and compares snapshots and log
 * lines taken between the writes.
 */
#include "actions/ActionsFixture.h"
#include "dialogs/HandlerCreation.h"
#include "pane/PropertyPane.h"

#include <QAbstractButton>
#include <QMenu>
#include <QTest>
#include <map>

namespace {

// Two writes in a row from the property pane, each a Set button pressed and a popup item chosen
// with the mouse: the second goes to the object the pane shows, whatever the first one's refresh
// (a reload of the pane, every row of the tree described again) left the shared recordsets on.
class PaneWritesTest : public ::testing::Test, public ActionsFixture {
protected:
    // Keys the writes table by object kind and is handed to pickFromObjectList when an object is
    // picked from a list.
    enum Kind { CallHandlers, Subscribers, InterviewHandlers, DirectoryHandlers };

    void SetUp() override
    {
        f.window->show();
        f.window->activateWindow();
        // The mouse clicks in set() need an active window; a fatal assertion here stops the test
        // before any case runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.window));
    }

    // A Set button pressed with the mouse, then the popup's item chosen with the mouse.
    void set(const char* button, const char* item)
    {
        auto* b = f.control<QAbstractButton>(button);
        // Called before the visibility check, so a button on a page that is not in front is
        // checked as the user would reach it.
        bringToFront(b);
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        // Lets the popup open before activePopupWidget() is read; without it the menu pointer can
        // be null.
        settle();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* action = f.control<QAction>(item);
        // A fatal assertion inside this helper returns only from set(), not from the test; the
        // caller carries on to its own checks.
        ASSERT_TRUE(menu && menu->actions().contains(action)) << button << " " << item;
        // Counted after the press and its focus change but before the choice, so the test can
        // count only the lines the choice itself writes.
        linesBeforeChoice = updateLines().size();
        // Clicks the centre of the item's rectangle, so the menu's own mouse handling triggers the
        // action, as a user's click would.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        settle();
    }

    // Every link-holding row of the site by its key, with the object it belongs to.
    struct Row {
        QString owner;
        QString text;
    };
    // Wraps each query in group_concat so one scalar returns all its rows, a tab between columns
    // and a newline between rows; coalesce turns an empty table into an empty string. quote()
    // keeps NULL apart from text, so a change from NULL to a value shows in t.
    std::map<QString, Row> linkRows() const
    {
        // Each as k (the row's key), o (the object it belongs to), t (its link columns).
        static const char* const sql[] = {
            "SELECT SubscriberObjectID AS k, SubscriberObjectID AS o, quote(ExitAction) || quote(ExitConversation) || "
            "quote(ExitObjectID) AS t FROM Subscriber",
            "SELECT CallHandlerObjectID AS k, CallHandlerObjectID AS o, quote(AfterMessageAction) || "
            "quote(AfterMessageConversation) || quote(AfterMessageObjectID) AS t FROM CallHandler",
            "SELECT MessagingRuleObjectID AS k, ParentObjectID AS o, quote(Action) || quote(ConversationName) || "
            "quote(DestinationObjectID) AS t FROM MessagingRule",
            "SELECT InterviewHandlerObjectID AS k, InterviewHandlerObjectID AS o, quote(AfterMessageAction) || "
            "quote(AfterMessageConversation) || quote(AfterMessageObjectID) AS t FROM InterviewHandler",
            "SELECT NameLookupHandlerObjectID AS k, NameLookupHandlerObjectID AS o, quote(ExitAction) || quote(ExitConversation) "
            "|| quote(ExitObjectID) || quote(ZeroAction) || quote(ZeroConversation) || quote(ZeroObjectID) AS t "
            "FROM NameLookupHandler",
        };
        std::map<QString, Row> rows;
        for (const char* query : sql) {
            const QString all =
                f.site
                    .scalar(QString("SELECT coalesce(group_concat(k || char(9) || o || char(9) || t, char(10)), '') FROM (%1)")
                                .arg(query))
                    .toText();
            // SkipEmptyParts drops the single empty piece an empty table yields, so no row is made
            // from it.
            for (const QString& line : all.split('\n', Qt::SkipEmptyParts)) {
                const QStringList cells = line.split('\t');
                // Keyed by the row's own id; a messaging rule's owner is its ParentObjectID, so a
                // greeting rule counts under the handler it belongs to.
                rows[cells[0]] = {cells[1], cells[2]};
            }
        }
        return rows;
    }

    // The object's own links, its handler's after-message link and greetings (each switched on)
    // all lead to the greetings administrator, which neither Set of a case chooses: each write
    // changes its row.
    void resetLinks(const QString& object, const QString& handler) const
    {
        // Each statement touches only rows whose id matches its parameter; rows of the other
        // tables stay as they are.
        static const char* const sql[] = {
            "UPDATE Subscriber SET ExitAction = 2, ExitConversation = 'GreetingsAdministrator', ExitObjectID = NULL, "
            "ExitObjectIDType = NULL WHERE SubscriberObjectID = ?",
            "UPDATE CallHandler SET AfterMessageAction = 2, AfterMessageConversation = 'GreetingsAdministrator', "
            "AfterMessageObjectID = NULL, AfterMessageObjectIDType = NULL WHERE CallHandlerObjectID = ?",
            "UPDATE MessagingRule SET Action = 2, ConversationName = 'GreetingsAdministrator', DestinationObjectID = NULL, "
            "DestinationObjectIDType = NULL, TimeExpires = NULL WHERE ParentObjectID = ?",
            "UPDATE InterviewHandler SET AfterMessageAction = 2, AfterMessageConversation = 'GreetingsAdministrator', "
            "AfterMessageObjectID = NULL, AfterMessageObjectIDType = NULL WHERE InterviewHandlerObjectID = ?",
            "UPDATE NameLookupHandler SET ExitAction = 2, ExitConversation = 'GreetingsAdministrator', ExitObjectID = NULL, "
            "ExitObjectIDType = NULL, ZeroAction = 2, ZeroConversation = 'GreetingsAdministrator', ZeroObjectID = NULL, "
            "ZeroObjectIDType = NULL WHERE NameLookupHandlerObjectID = ?",
        };
        // Call handler and messaging rule statements get the handler id, the rest get the object
        // id; for handler kinds both ids are the same, so only the subscriber case differs.
        for (const char* statement : sql)
            f.site.execute(statement, {QString(statement).contains("CallHandlerObjectID = ?")
                                               || QString(statement).contains("ParentObjectID = ?")
                                           ? handler
                                           : object});
    }

    // The change log's length when the last set() chose its popup item: a list of the page that
    // the mouse took the focus from has written its own line by then.
    int linesBeforeChoice = 0;
};

// name only labels the trace; button and item are control names looked up through f.control.
struct Write {
    const char* name;
    const char* button;
    const char* item;
};

TEST_F(PaneWritesTest, TheSecondSetWritesTheObjectThePaneShowsAndItsLogLinesNameIt)
{
    const QString opening = DemoSite::OpeningGreeting;
    // Ids are looked up by name so the menu rewiring and the expected owners use the site's own
    // keys.
    const QString feedback = idOf("InterviewHandler", "InterviewHandlerObjectID", DemoSite::FeedbackInterview);
    const QString templateInterview = idOf("InterviewHandler", "InterviewHandlerObjectID", DemoSite::TemplateInterview);
    const QString directory = idOf("NameLookupHandler", "NameLookupHandlerObjectID", DemoSite::Directory);
    // Each kind's first level holds a second object of that kind in a later row than the one
    // clicked: Ben after Farid, Support and Goodbye after Sales, the template interview after the
    // feedback survey, a staff directory after the company directory.
    f.site.execute("UPDATE MenuEntry SET (Action, ConversationName, DestinationObjectIDType) = (SELECT Action, "
                   "ConversationName, DestinationObjectIDType FROM MenuEntry WHERE Alias = '5' AND ParentObjectID = ?1), "
                   "DestinationObjectID = ?2 WHERE Alias = '7' AND ParentObjectID = ?1",
                   {handlerId(opening), ownHandlerOf("bcarter")});
    // Copies Action, ConversationName and DestinationObjectIDType from the alias 3 entry of the
    // same parent, so alias 6 links the same way but to the template interview.
    f.site.execute("UPDATE MenuEntry SET (Action, ConversationName, DestinationObjectIDType) = (SELECT Action, "
                   "ConversationName, DestinationObjectIDType FROM MenuEntry WHERE Alias = '3' AND ParentObjectID = ?1), "
                   "DestinationObjectID = ?2 WHERE Alias = '6' AND ParentObjectID = ?1",
                   {handlerId(opening), templateInterview});
    // Made through the handler creation code with the program's state; the assertion stops the
    // test before an empty id is written into a menu entry.
    const QString staffDirectory = createDirectoryHandler(state(), "Staff Directory", "401");
    ASSERT_FALSE(staffDirectory.isEmpty());
    f.site.execute("UPDATE MenuEntry SET (Action, ConversationName, DestinationObjectIDType) = (SELECT Action, "
                   "ConversationName, DestinationObjectIDType FROM MenuEntry WHERE Alias = '4' AND ParentObjectID = ?1), "
                   "DestinationObjectID = ?2 WHERE Alias = '#' AND ParentObjectID = ?1",
                   {handlerId(opening), staffDirectory});

    // Every first write chooses LinkSignIn and every second LinkHangUp, so the second always
    // changes what the first left.
    const Write subscriberAfterMessage{"after-message", "cmdSubscriberMessagesChangeAfterMessageAction", "LinkSignIn"};
    const Write subscriberStandard{"Standard greeting", "cmdSubscriberGreetingChangeAfterGreetingAction_0", "LinkSignIn"};
    const Write subscriberOffHours{"Off Hours greeting", "cmdSubscriberGreetingChangeAfterGreetingAction_1", "LinkSignIn"};
    const Write subscriberExit{"exit", "cmdSubscriberConversationExitAction", "LinkHangUp"};
    const Write subscriberAfterMessageAgain{"after-message", "cmdSubscriberMessagesChangeAfterMessageAction", "LinkHangUp"};
    const Write subscriberStandardAgain{"Standard greeting", "cmdSubscriberGreetingChangeAfterGreetingAction_0", "LinkHangUp"};
    const Write handlerAfterMessage{"after-message", "cmdHandlerSetAfterMessageAction", "LinkSignIn"};
    const Write handlerStandard{"Standard greeting", "cmbHandlerGreetingChangeAfterGreetingAction_0", "LinkSignIn"};
    const Write handlerAfterMessageAgain{"after-message", "cmdHandlerSetAfterMessageAction", "LinkHangUp"};
    const Write handlerOffHoursAgain{"Off Hours greeting", "cmbHandlerGreetingChangeAfterGreetingAction_1", "LinkHangUp"};
    const Write interviewerAfterMessage{"after-message", "cmdInterviewerProfileChangeAfterMessageAction", "LinkSignIn"};
    const Write interviewerAfterMessageAgain{"after-message", "cmdInterviewerProfileChangeAfterMessageAction", "LinkHangUp"};
    const Write directoryExit{"exit", "cmdDirectoryHandlerSetExit", "LinkSignIn"};
    const Write directoryZeroExit{"zero exit", "cmdDirectoryHandlerSetZeroExit", "LinkHangUp"};
    const Write directoryExitAgain{"exit", "cmdDirectoryHandlerSetExit", "LinkHangUp"};

    // A case shows its object either by name from the list or by clicking the tree row; listed
    // being null selects the tree row.
    struct Shown {
        Kind kind;
        const char* listed; // picked from the list; else the tree's row
        QStringList treeRow;
        QString object; // the object's own id (a subscriber's, not its handler's)
        QString handler;
    };
    // Each kind is shown both ways; interviews and directories show the same object either way,
    // subscribers and call handlers show different ones.
    const std::vector<Shown> shownWays = {
        {Subscribers, "gwhitfield", {}, subscriberId("gwhitfield"), ownHandlerOf("gwhitfield")},
        {Subscribers, nullptr, {"5"}, subscriberId("fhaddad"), ownHandlerOf("fhaddad")},
        {CallHandlers, "operatorch", {}, handlerId("operatorch"), handlerId("operatorch")},
        {CallHandlers, nullptr, {"1"}, handlerId("salesch"), handlerId("salesch")},
        {InterviewHandlers, "customerfeedback", {}, feedback, feedback},
        {InterviewHandlers, nullptr, {"3"}, feedback, feedback},
        {DirectoryHandlers, "companydirectory", {}, directory, directory},
        {DirectoryHandlers, nullptr, {"4"}, directory, directory},
    };
    // Pairs every first write with every second of the same kind: 9 subscriber, 4 call handler, 1
    // interview and 2 directory pairs, each run for both ways, 32 cases in all.
    const std::map<Kind, std::pair<std::vector<Write>, std::vector<Write>>> writes = {
        {Subscribers,
         {{subscriberAfterMessage, subscriberStandard, subscriberOffHours},
          {subscriberExit, subscriberAfterMessageAgain, subscriberStandardAgain}}},
        {CallHandlers, {{handlerAfterMessage, handlerStandard}, {handlerAfterMessageAgain, handlerOffHoursAgain}}},
        {InterviewHandlers, {{interviewerAfterMessage}, {interviewerAfterMessageAgain}}},
        {DirectoryHandlers, {{directoryExit}, {directoryZeroExit, directoryExitAgain}}},
    };
    // Maps an id to its alias across the four object tables, so a failure names the object rather
    // than its key.
    const auto aliasOf = [&](const QString& id) {
        return f.site
            .scalar("SELECT Alias FROM (SELECT SubscriberObjectID AS id, Alias FROM Subscriber UNION ALL SELECT "
                    "CallHandlerObjectID, Alias FROM CallHandler UNION ALL SELECT InterviewHandlerObjectID, Alias FROM "
                    "InterviewHandler UNION ALL SELECT NameLookupHandlerObjectID, Alias FROM NameLookupHandler) WHERE id = ?",
                    {id})
            .toText();
    };

    for (const Shown& shown : shownWays) {
        for (const Write& first : writes.at(shown.kind).first) {
            for (const Write& second : writes.at(shown.kind).second) {
                SCOPED_TRACE(QString("%1 %2, then %3 %4 on %5")
                                 .arg(first.name, first.item, second.name, second.item,
                                      shown.listed ? QString("%1 picked from the list").arg(shown.listed)
                                                   : "tree row " + shown.treeRow.join('/'))
                                 .toStdString());
                // Reset comes before rebuild() so every case starts from the same links, whatever
                // the previous case wrote.
                resetLinks(shown.object, shown.handler);
                rebuild();
                if (shown.listed)
                    ASSERT_TRUE(f.pickFromObjectList(shown.kind, shown.listed));
                else
                    clickTreeRow(row(shown.treeRow));
                QString id;
                qint16 type = -1;
                // The pane reports the handler id even for a subscriber, hence the comparison with
                // shown.handler.
                ASSERT_TRUE(f.program->pane().ShownObject(id, type));
                ASSERT_EQ(id, shown.handler);

                set(first.button, first.item);
                // Taken after the first write, so the comparison below sees only the second
                // write's changes.
                const std::map<QString, Row> before = linkRows();
                const int linesBefore = updateLines().size();
                set(second.button, second.item);

                const std::map<QString, Row> after = linkRows();
                QStringList changedOwners;
                // before.at() throws for a key absent from the first snapshot, so a row the second
                // write adds ends the case with an exception.
                for (const auto& [key, r] : after)
                    if (before.at(key).text != r.text)
                        changedOwners << aliasOf(r.owner);
                // A subscriber's write may change its own row or a row of its handler, so both
                // aliases count as right.
                const QStringList expected = {aliasOf(shown.object), aliasOf(shown.handler)};
                ASSERT_FALSE(changedOwners.isEmpty()) << "nothing was written";
                for (const QString& owner : changedOwners)
                    EXPECT_TRUE(expected.contains(owner)) << "wrote " << owner.toStdString();
                // Every line since the first write ended, including any a list writes when it
                // loses focus.
                const QStringList lines = updateLines().mid(linesBefore);
                // The write logs the link's four columns, a line each, once the item is chosen; every
                // line since the press, a list's own included, names the object.
                EXPECT_EQ(updateLines().size() - linesBeforeChoice, 4) << lines.join('|').toStdString();
                for (const QString& line : lines) {
                    // value() gives an empty string for a missing field, so a short line fails the
                    // check rather than reading past the list.
                    const QStringList fields = line.split(", ");
                    EXPECT_TRUE(expected.contains(fields.value(3)) || expected.contains(fields.value(5))) << line.toStdString();
                }
                // The writes and their refresh must leave the pane on the same object.
                EXPECT_TRUE(f.program->pane().ShownObject(id, type));
                EXPECT_EQ(id, shown.handler);
                EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
                // Cleared so one case's messages cannot fail the next.
                messages().clear();
            }
        }
    }
}

} // namespace
