/*
 * Exercises the owner and recipient commands for call handlers and interviewers: the four two-item
 * popups, which item is checked, and what each item does to a role's ObjectID and ObjectIDType
 * columns, the shown name and the update log. A test presses a Set button or triggers a popup
 * action found by its object name. The fixture's dialogs object is primed beforehand with the
 * subscriber or list the search returns, and its whileShown hook runs while the search is open to
 * stage another program's change. The log is compared by the lines added after a count taken just
 * before each action.
 */
#include "profile/OwnerRecipientCommands.h"
#include "profile/ProfileEditing.h"
#include "profile/ProfileFixture.h"
#include "tree/TreeRowModel.h"
#include "widgets/OutlineGrid.h"

#include <QMenu>
#include <QPushButton>

namespace {

// Tests put this text after the item's "_Click: " when a write finds the handler row changed since
// it was read.
const QString kRowChanged = "Row cannot be located for updating. Some values may have been changed since it was last read.";

class OwnerRecipientTest : public ::testing::Test, public ProfileFixture {
protected:
    void SetUp() override { startProfile(); }

    // Gives access to the popups, which pressSet reads after a button is clicked.
    OwnerRecipientCommands& commands() { return f.program->profile().ownersAndRecipients(); }
    // Popup actions are found anywhere in the window by their exact object name.
    QAction* item(const char* name) const { return f.window->findChild<QAction*>(name); }
    // Presses a Set button: "DL" or "Sub" for the checked item, "-" for none.
    QString pressSet(const char* button, OwnerRecipientCommands::PopupIndex popup)
    {
        // Clicking the button shows the popup; its check states are read and the menu is hidden so
        // it does not stay open for the next step.
        control<QPushButton>(button)->click();
        QMenu* menu = commands().popup(popup);
        const QList<QAction*> items = menu->actions();
        menu->hide();
        // Both items checked give "both" and neither gives "-". Otherwise the checked item is
        // named: Distribution List is item 0 and Subscriber is item 1.
        if (items[0]->isChecked() == items[1]->isChecked())
            return items[0]->isChecked() ? "both" : "-";
        return items[0]->isChecked() ? "DL" : "Sub";
    }
    QString stored(const QString& table, const QString& alias, const QString& prefix) const
    {
        // Returns "id|type", with an empty part for a null column; a subscriber owner reads as
        // "<id>|1".
        return aliasColumn(table, alias, prefix + "ObjectID").textOrEmpty() + "|"
               + aliasColumn(table, alias, prefix + "ObjectIDType").textOrEmpty();
    }
};

TEST_F(OwnerRecipientTest, ThePopupsHoldTheTwoKindsInOrderUnderTheirNames)
{
    // Each row gives the menu's name, then item 0's name, then item 1's name, matched exactly with
    // their mixed casing.
    const char* const popups[][3] = {
        {"TabsSetOwnerHandlerPopupMenu", "TabsSetOWnerHandlerDL", "TabsSetOwnerHandlerSubscriber"},
        {"TabsSetRecipientHandlerPopUpMenu", "TabsSetHandlerRecipientDistributionList", "TabsSetHandlerRecipientSubscriber"},
        {"TabsSetOwnerInterviewerPopupMenu", "TabsSetOwnerInterviewerDistributionList", "TabsSetOwnerInterviewerSubscriber"},
        {"TabsSetRecipientInterviewerPopupMenu", "TabsSetRecipientInterviewerDistributionList",
         "TabsSetRecipientInterviewerSubscriber"},
    };
    for (const auto& p : popups) {
        auto* menu = f.window->findChild<QMenu*>(p[0]);
        ASSERT_NE(menu, nullptr) << p[0];
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0]->objectName(), p[1]);
        EXPECT_EQ(items[0]->text(), "Distribution List");
        EXPECT_EQ(items[1]->objectName(), p[2]);
        EXPECT_EQ(items[1]->text(), "Subscriber");
        // Both items must be usable, whatever is stored.
        EXPECT_TRUE(items[0]->isEnabled() && items[1]->isEnabled());
    }
}

TEST_F(OwnerRecipientTest, TheCheckedKindFollowsTheStoredType)
{
    using P = OwnerRecipientCommands::PopupIndex;
    showHandler("salesch");
    // The owner stored for salesch checks the Subscriber item.
    EXPECT_EQ(pressSet("cmdHandlerChangeOwner", P::HandlerOwner), "Sub");
    // With the owner id null, neither item is checked, even though the type column still holds a
    // value.
    f.site.exec("UPDATE CallHandler SET AdministratorObjectID = NULL WHERE Alias = 'salesch'");
    // The requery makes the next press see the direct write.
    f.state->cache.RequeryAllRecordsets();
    EXPECT_EQ(pressSet("cmdHandlerChangeOwner", P::HandlerOwner), "-");
    f.site.exec("UPDATE CallHandler SET RecipientObjectIDType = NULL WHERE Alias = 'salesch'");
    f.state->cache.RequeryAllRecordsets();
    // With the recipient type null but the id set, the Distribution List item is checked.
    EXPECT_EQ(pressSet("cmdHandlerMessagesChangeRecipient", P::HandlerRecipient), "DL");

    // The interviewer is shown after this write, so no requery is needed.
    f.site.exec("UPDATE InterviewHandler SET AdministratorObjectIDType = NULL WHERE Alias = 'customerfeedback'");
    showInterviewer("customerfeedback");
    EXPECT_EQ(pressSet("cmdInterviewerProfileSetOwner", P::InterviewerOwner), "DL");

    // After an assignment the popup shows the kind assigned.
    dialogs.pickSubscriber(ownHandlerOf("cnovak"));
    // An assignment through the popup updates the check for the next press without any requery.
    item("TabsSetOwnerInterviewerSubscriber")->trigger();
    EXPECT_EQ(pressSet("cmdInterviewerProfileSetOwner", P::InterviewerOwner), "Sub");
    dialogs.findDistributionList(listId("supportteam"), "Support Team");
    item("TabsSetOwnerInterviewerDistributionList")->trigger();
    EXPECT_EQ(pressSet("cmdInterviewerProfileSetOwner", P::InterviewerOwner), "DL");
}

TEST_F(OwnerRecipientTest, EachCommandStoresThePickWithItsTypeLogsTwoLinesAndShowsTheName)
{
    const QString chloe = subscriberId("cnovak");
    const QString team = listId("supportteam");
    struct Case {
        const char* item;
        bool interviewer;
        bool subscriber;
        const char* prefix; // the columns' prefix
        const char* box;
    };
    // Every item of the four popups, each with the table it writes, the prefix of its columns and
    // the box that shows the name.
    const Case cases[] = {
        {"TabsSetOWnerHandlerDL", false, false, "Administrator", "txtHandlerProfileOwner"},
        {"TabsSetOwnerHandlerSubscriber", false, true, "Administrator", "txtHandlerProfileOwner"},
        {"TabsSetHandlerRecipientDistributionList", false, false, "Recipient", "txtHandlerMessagesRecipient"},
        {"TabsSetHandlerRecipientSubscriber", false, true, "Recipient", "txtHandlerMessagesRecipient"},
        {"TabsSetOwnerInterviewerDistributionList", true, false, "Administrator", "txtInterviewerOwner"},
        {"TabsSetOwnerInterviewerSubscriber", true, true, "Administrator", "txtInterviewerOwner"},
        {"TabsSetRecipientInterviewerDistributionList", true, false, "Recipient", "txtInterviewerRecipient"},
        {"TabsSetRecipientInterviewerSubscriber", true, true, "Recipient", "txtInterviewerRecipient"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const QString table = c.interviewer ? "InterviewHandler" : "CallHandler";
        const QString alias = c.interviewer ? "customerfeedback" : "supportch";
        if (c.interviewer)
            showInterviewer(alias);
        else
            showHandler(alias);
        const QString prefix = c.prefix;
        const QString id = c.subscriber ? chloe : team;
        const QString name = c.subscriber ? "Chloe Novak" : "Support Team";
        if (c.subscriber)
            dialogs.pickSubscriber(ownHandlerOf("cnovak"), "ignored: the subscriber's own name is used");
        else
            dialogs.findDistributionList(team, "Support Team");
        // Written and logged again when it is already stored.
        for (int again = 0; again < 2; ++again) {
            if (again)
                c.subscriber ? dialogs.pickSubscriber(ownHandlerOf("cnovak")) : dialogs.findDistributionList(team, "Support Team");
            const int lines = updateLines().size();
            item(c.item)->trigger();
            // The type is 1 for a subscriber and 2 for a distribution list.
            EXPECT_EQ(stored(table, alias, prefix), id + "|" + (c.subscriber ? "1" : "2"));
            EXPECT_EQ(shown(c.box), name);
            // Call handler log lines carry the display name after the id; interviewer lines carry
            // the id alone.
            const QString idValue = c.interviewer ? id : id + " Display Name=" + name;
            // The type line is logged before the id line.
            EXPECT_EQ(linesSince(lines), (QStringList{line(table, alias, prefix + "ObjectIDType", c.subscriber ? " 1" : " 2"),
                                                      line(table, alias, prefix + "ObjectID", idValue)}));
        }
    }
    // Four subscriber items and four list items, each triggered twice, give 4 × 2 = 8 searches of
    // each kind.
    EXPECT_EQ(dialogs.shown.count("frmSubscriberSearch"), 8);
    EXPECT_EQ(dialogs.shown.count("frmDistributionListSearch"), 8);
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

TEST_F(OwnerRecipientTest, CancelAFrameCloseAndAnUnknownSubscriberChangeNothing)
{
    // Both tables are snapshotted so that every case can be checked to leave them as they were.
    const QString before = f.site.tableText("CallHandler") + f.site.tableText("InterviewHandler");
    const int lines = updateLines().size();
    struct Case {
        const char* item;
        bool interviewer;
        const char* box;
        const char* missingMessage;
    };
    // Subscriber items also face an unknown handler id; list items only face the cancel and the
    // frame close.
    const Case cases[] = {
        {"TabsSetOwnerHandlerSubscriber", false, "txtHandlerProfileOwner",
         "Error in TabSetOwnerSubscriber- could not find subscriber object for primary call handler:"},
        {"TabsSetHandlerRecipientSubscriber", false, "txtHandlerMessagesRecipient",
         "Error in TabSetHandlerRecipientSubscriber- could not find subscriber object for primary call handler:"},
        {"TabsSetOwnerInterviewerSubscriber", true, "txtInterviewerOwner",
         "Error in TabSetOwnerInterviewerSubscriber- could not find subscriber object for primary call handler:"},
        {"TabsSetRecipientInterviewerSubscriber", true, "txtInterviewerRecipient",
         "Error in TabSetRecipientInterviewerSubscriber- could not find subscriber object for primary call handler:"},
        {"TabsSetOWnerHandlerDL", false, "txtHandlerProfileOwner", nullptr},
        {"TabsSetOwnerInterviewerDistributionList", true, "txtInterviewerOwner", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        c.interviewer ? showInterviewer("customerfeedback") : showHandler("salesch");
        const QString shownBefore = shown(c.box);
        f.prompts.messages.clear();
        const bool subscriber = c.missingMessage != nullptr;
        // Cancel, then the window's frame (no cancel, no object), then an unknown handler id.
        item(c.item)->trigger();
        subscriber ? dialogs.pickSubscriber("") : dialogs.findDistributionList("", "");
        item(c.item)->trigger();
        EXPECT_EQ(f.prompts.messages, QStringList());
        if (subscriber) {
            dialogs.pickSubscriber("{no-such-handler}");
            item(c.item)->trigger();
            // The message ends with the handler id that could not be resolved.
            EXPECT_EQ(f.prompts.messages, QStringList{QString(c.missingMessage) + "{no-such-handler}"});
        }
        // None of the three outcomes changes the name shown in the box.
        EXPECT_EQ(shown(c.box), shownBefore);
    }
    EXPECT_EQ(f.site.tableText("CallHandler") + f.site.tableText("InterviewHandler"), before);
    EXPECT_EQ(linesSince(lines), QStringList());
}

TEST_F(OwnerRecipientTest, TheShownHandlerIsWrittenWhereverTheSharedRowsStandAndItsTreeRowsKeepTheirText)
{
    showHandler("supportch");
    // The shared call handler recordset is moved off the shown handler onto salesch before the
    // command runs.
    Recordset& ch = f.state->cache.rsCallHandler;
    ch.moveFirst();
    ASSERT_TRUE(ch.find("CallHandlerObjectID", handlerId("salesch")));
    const QString salesOwner = stored("CallHandler", "salesch", "Administrator");
    QStringList rows;
    for (int r = 0; r < f.treeGrid().rowCount(); ++r)
        rows << f.treeGrid().cellText(r, TreeColumn::Main);
    dialogs.findDistributionList(listId("allemployees"), "All Employees");
    item("TabsSetOWnerHandlerDL")->trigger();
    // The shown handler is written, even though the shared cursor stands on another row.
    EXPECT_EQ(stored("CallHandler", "supportch", "Administrator"), listId("allemployees") + "|2");
    // The row under the cursor keeps its owner.
    EXPECT_EQ(stored("CallHandler", "salesch", "Administrator"), salesOwner);
    QStringList after;
    for (int r = 0; r < f.treeGrid().rowCount(); ++r)
        after << f.treeGrid().cellText(r, TreeColumn::Main);
    EXPECT_EQ(after, rows);
}

TEST_F(OwnerRecipientTest, AHandlerChangedElsewhereSinceTheLoadIsReportedOnceAndNothingIsLogged)
{
    showInterviewer("customerfeedback");
    // A direct write after the load and without a search, so the command's write finds the row
    // changed.
    f.site.execute("UPDATE InterviewHandler SET RecipientObjectID = ?, RecipientObjectIDType = 1 WHERE Alias = 'customerfeedback'",
                   {subscriberId("dokafor")});
    const int lines = updateLines().size();
    dialogs.findDistributionList(listId("supportteam"), "Support Team");
    item("TabsSetRecipientInterviewerDistributionList")->trigger();
    EXPECT_EQ(f.prompts.messages,
              QStringList{"Error in TabsSetRecipientInterviewerDistributionList_Click: Row cannot be located for updating. Some "
                          "values may have been changed since it was last read."});
    // The subscriber stored by the other program stays, with its type 1.
    EXPECT_EQ(stored("InterviewHandler", "customerfeedback", "Recipient"), subscriberId("dokafor") + "|1");
    EXPECT_EQ(shown("txtInterviewerRecipient"), "Daniel Okafor") << "the recipient stored elsewhere";
    EXPECT_EQ(linesSince(lines), QStringList());
}

// Another program changes the handler's party, or deletes the party picked, while the search is
// open: nothing is stored or logged, one message says why, and the box shows the party stored, as
// the next load of the page does.
TEST_F(OwnerRecipientTest, APartyChangedOrDeletedWhileTheSearchRanIsNeitherStoredNorLogged)
{
    // The prompt after "_Click: " when the picked party has been deleted.
    const QString kChosenGone = "The object chosen for this change has been deleted by another program. Nothing was written.";
    const QString grace = subscriberId("gwhitfield");
    const QString hannah = subscriberId("hbrandt");
    const QString everyone = listId("allemployees");
    struct Case {
        const char* item;
        bool interviewer;
        const char* box;
        const char* prefix;         // of the role's columns
        std::function<void()> pick; // what the administrator picks
        // What the other program does while the dialog is open: stores its own party, or
        // deletes the one picked.
        QString theirs;
        // Unused in the deletion cases, which set it to 0 and put the deleted row's key value in
        // theirs.
        int theirType;
        const char* deletedFrom = nullptr;
        const char* deletedKey = nullptr;
    };
    // In the first four cases the other program stores another party; in the last three it deletes
    // the very party being picked, found by its id column.
    const Case cases[] = {
        {"TabsSetHandlerRecipientSubscriber", false, "txtHandlerMessagesRecipient", "Recipient",
         [&] { dialogs.pickSubscriber(ownHandlerOf("amoreno")); }, subscriberId("dokafor"), 1},
        {"TabsSetOWnerHandlerDL", false, "txtHandlerProfileOwner", "Administrator",
         [&] { dialogs.findDistributionList(listId("allemployees"), "All Employees"); }, listId("supportteam"), 2},
        {"TabsSetOwnerInterviewerSubscriber", true, "txtInterviewerOwner", "Administrator",
         [&] { dialogs.pickSubscriber(ownHandlerOf("bcarter")); }, listId("allemployees"), 2},
        {"TabsSetRecipientInterviewerDistributionList", true, "txtInterviewerRecipient", "Recipient",
         [&] { dialogs.findDistributionList(listId("supportteam"), "Support Team"); }, subscriberId("dokafor"), 1},
        {"TabsSetOwnerHandlerSubscriber", false, "txtHandlerProfileOwner", "Administrator",
         [&] { dialogs.pickSubscriber(ownHandlerOf("gwhitfield")); }, grace, 0, "Subscriber", "SubscriberObjectID"},
        {"TabsSetHandlerRecipientDistributionList", false, "txtHandlerMessagesRecipient", "Recipient",
         [&] { dialogs.findDistributionList(everyone, "All Employees"); }, everyone, 0, "DistributionList", "SystemDListObjectID"},
        {"TabsSetRecipientInterviewerSubscriber", true, "txtInterviewerRecipient", "Recipient",
         [&] { dialogs.pickSubscriber(ownHandlerOf("hbrandt")); }, hannah, 0, "Subscriber", "SubscriberObjectID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const QString table = c.interviewer ? "InterviewHandler" : "CallHandler";
        const QString alias = c.interviewer ? "customerfeedback" : "salesch";
        auto showIt = [&] { c.interviewer ? showInterviewer(alias) : showHandler(alias); };
        showIt();
        const QString before = stored(table, alias, c.prefix);
        const QString shownBefore = shown(c.box);
        c.pick();
        // Runs while the search is open, between the administrator's pick and the command's write.
        dialogs.whileShown = [&] {
            if (c.deletedFrom) {
                f.site.execute(QString("DELETE FROM %1 WHERE %2 = ?").arg(c.deletedFrom, c.deletedKey), {c.theirs});
                return;
            }
            f.site.execute(QString("UPDATE %1 SET %2ObjectID = ?, %2ObjectIDType = ? WHERE Alias = ?").arg(table, c.prefix),
                           {c.theirs, c.theirType, alias});
            f.searchSubscribersAndCancel();
        };
        f.prompts.messages.clear();
        const int lines = updateLines().size();
        item(c.item)->trigger();
        // Cleared so that later dialogs, including the reload below, do not repeat the change.
        dialogs.whileShown = nullptr;
        EXPECT_EQ(f.prompts.messages,
                  QStringList{"Error in " + QString(c.item) + "_Click: " + (c.deletedFrom ? kChosenGone : kRowChanged)});
        const QString after = shown(c.box);
        // A deleted pick leaves both the stored pair and the box as they were. A stored change
        // leaves the other program's party in the row, and the box changes to show it.
        if (c.deletedFrom) {
            EXPECT_EQ(stored(table, alias, c.prefix), before);
            EXPECT_EQ(after, shownBefore);
        } else {
            EXPECT_EQ(stored(table, alias, c.prefix), c.theirs + "|" + QString::number(c.theirType));
            EXPECT_NE(after, shownBefore);
        }
        EXPECT_EQ(linesSince(lines), QStringList());
        // Reloading the page must show what the box showed right after the refusal.
        showIt();
        EXPECT_EQ(shown(c.box), after);
    }
}

} // namespace
