/*
 * Exercises the link commands of the tree's popup menu against the fixture's MenuEntry table. Each
 * test selects a tree row by its path of key aliases, triggers a menu action or calls its click
 * routine, and then checks four things: the stored entry through keyRow, the update lines appended
 * by the command, how the row is redrawn, and which menu items are marked. Later tests change or
 * delete an entry through another connection between the read and the command, and expect exactly
 * one message and no write or log line. The database, cache and log persist across a test's loop,
 * so each case reseeds its key and rebuilds the tree first.
 */
#include "actions/ActionsFixture.h"

#include <QLineEdit>

namespace {

using namespace TreeNodeType;

// Mixing gtest's Test with ActionsFixture lets every TEST_F body call the fixture helpers (row,
// select, menu, keyRow, updateLines and so on) directly.
class LinkCommandsTest : public ::testing::Test, public ActionsFixture {};

TEST_F(LinkCommandsTest, FixedActionsFromTheTreeStoreLogAndMakeTheKeyALeaf)
{
    // Each iteration points key 0 back at this handler, so every case starts from the same
    // call-handler link rather than from the previous case's result.
    const QString operatorId = handlerId("operatorch");
    struct Case {
        const char* item;
        QString stored; // action|conversation|destination|type|locked
        QString text;
        // Expected logged values: numbers carry a leading space and nulls read "(NULL)", as in the
        // expected lines below.
        QString action;
        QString conversation;
    };
    const Case cases[] = {
        {"LinkTakeMessage", "4|<null>|<null>|3|0", "0: Take Message", " 4", "(NULL)"},
        {"LinkHangUp", "1|<null>|<null>|3|0", "0: Hang Up", " 1", "(NULL)"},
        {"LinkSignIn", "2|SubSignIn|<null>|3|0", "0: Route to Subscriber Sign In", " 2", "SubSignIn"},
        {"LinkGreetingsAdministrator", "2|GreetingsAdministrator|<null>|3|0", "0: Route to Greetings Administrator", " 2",
         "GreetingsAdministrator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The previous case overwrote key 0, so it is restored to a transfer with destination type
        // 3, and rebuild redraws the tree from what is stored.
        storeKey("openinggreetingch", "0", 2, "PHTransfer", operatorId, 3);
        rebuild();
        const int key = row({"0"});
        select(key);
        // The log keeps the lines from earlier iterations, so only the lines this command appends
        // are compared.
        const int linesBefore = updateLines().size();
        f.control<QAction>(c.item)->trigger();
        EXPECT_EQ(keyRow("openinggreetingch", "0"), c.stored);
        // Each command logs four lines in this order; the destination type stays 3 while the
        // conversation and destination are nulled or replaced.
        EXPECT_EQ(updateLines().mid(linesBefore),
                  QStringList({keyLine("0", "openinggreetingch", "Action", c.action),
                               keyLine("0", "openinggreetingch", "ConversationName", c.conversation),
                               keyLine("0", "openinggreetingch", "DestinationObjectIDType", " 3"),
                               keyLine("0", "openinggreetingch", "DestinationObjectID", "(NULL)")}));
        EXPECT_EQ(text(key), c.text);
        // A fixed action has no destination, so the key loses its object id and placeholder and
        // becomes a leaf.
        EXPECT_EQ(type(key), Leaf);
        EXPECT_TRUE(objectId(key).isEmpty());
        EXPECT_FALSE(holdsPlaceholder(key));
        // The grid selection stays on the edited key after the redraw.
        EXPECT_EQ(grid().row(), key);
        EXPECT_EQ(checkedItems(), QStringList{c.item});
    }
    // Messages accumulate over all cases and are checked once at the end; the join shows any that
    // appear.
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// Key 1 starts as a greeting link to Sales, as its two marked items show.
TEST_F(LinkCommandsTest, RingingOrGreetingKeepsTheDestinationAndMovesTheMark)
{
    const QString salesId = handlerId("salesch");
    const int key = row({"1"});
    select(key);
    EXPECT_EQ(checkedItems(), QStringList({"LinkCallHandler", "LinkSendToGreeting"}));
    // Attempt Transfer changes only the conversation to PHTransfer and keeps the destination and
    // its type.
    menu().LinkAttemptTransfer->trigger();
    EXPECT_EQ(keyRow("openinggreetingch", "1"), "2|PHTransfer|" + salesId + "|3|0");
    EXPECT_EQ(updateLines(), QStringList({keyLine("1", "openinggreetingch", "Action", " 2"),
                                          keyLine("1", "openinggreetingch", "ConversationName", "PHTransfer"),
                                          keyLine("1", "openinggreetingch", "DestinationObjectIDType", " 3"),
                                          keyLine("1", "openinggreetingch", "DestinationObjectID", salesId)}));
    EXPECT_EQ(text(key), "1: Sales - Ext:120 - (Ring Phone)");
    EXPECT_EQ(type(key), CallHandler);
    EXPECT_EQ(objectId(key), salesId);
    // The key still names a handler, so unlike the fixed actions it keeps its placeholder.
    EXPECT_TRUE(holdsPlaceholder(key));
    EXPECT_EQ(checkedItems(), QStringList({"LinkCallHandler", "LinkAttemptTransfer"}));

    menu().LinkSendToGreeting->trigger();
    EXPECT_EQ(keyRow("openinggreetingch", "1"), "2|PHGreeting|" + salesId + "|3|0");
    EXPECT_EQ(text(key), "1: Sales - Ext:120 - (Greeting)");
    EXPECT_EQ(checkedItems(), QStringList({"LinkCallHandler", "LinkSendToGreeting"}));
    // 8 is four lines for each of the two commands.
    EXPECT_EQ(updateLines().size(), 8);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(LinkCommandsTest, EveryRowThatShowsTheLinkIsRedrawn)
{
    // Sales is reached from the root and again through Support's key 9.
    const int sales = open({"1"});
    open({"2"});
    const int salesAgain = open({"2", "9"});
    ASSERT_EQ(objectId(sales), objectId(salesAgain));
    // Sales' key 0 appears under both occurrences, so one stored entry is shown by two rows.
    const int first = row({"1", "0"});
    const int second = row({"2", "9", "0"});
    // A negative result would mean the second path was not found, and the rest of the test would
    // prove nothing.
    ASSERT_GE(second, 0);
    select(first);
    menu().LinkTakeMessage->trigger();
    // Both rows are looked up again by path after the command, and both must show the new action.
    for (int r : {row({"1", "0"}), row({"2", "9", "0"})}) {
        EXPECT_EQ(text(r), "0: Take Message");
        EXPECT_EQ(type(r), Leaf);
    }
    // Another handler's key of the same alias is left alone.
    EXPECT_EQ(text(row({"0"})), "0: Operator - Ext:110 - (Ring Phone)");

    // Triggering from the second occurrence must redraw the first one as well.
    select(row({"2", "9", "0"}));
    menu().LinkIgnoreKey->trigger();
    for (int r : {row({"1", "0"}), row({"2", "9", "0"})}) {
        EXPECT_EQ(text(r), "0: Ignore Key");
        EXPECT_EQ(type(r), Leaf);
    }
    // Ignore nulls the destination type too, unlike Take Message, which kept type 3.
    EXPECT_EQ(keyRow("salesch", "0"), "0|<null>|<null>|<null>|0");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(LinkCommandsTest, IgnoreAndSkipClearTheLinkAndDropTheBranch)
{
    struct Case {
        const char* item;
        const char* action;
        const char* stored;
        const char* text;
    };
    const Case cases[] = {
        {"LinkIgnoreKey", "0", "0|<null>|<null>|<null>|0", "1: Ignore Key"},
        {"LinkSkipGreeting", "5", "5|<null>|<null>|<null>|0", "1: Skip Greeting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Key 1 is reseeded as a greeting link to Sales so that it has a branch to drop.
        storeKey("openinggreetingch", "1", 2, "PHGreeting", handlerId("salesch"), 3);
        rebuild();
        const int key = open({"1"});
        // Without children before the command, the zero count checked afterwards would prove
        // nothing.
        ASSERT_GT(grid().childCount(key), 0);
        select(key);
        const int before = updateLines().size();
        f.control<QAction>(c.item)->trigger();
        EXPECT_EQ(keyRow("openinggreetingch", "1"), c.stored);
        // All three link columns are logged as nulls, alongside the command's action code.
        EXPECT_EQ(updateLines().mid(before), QStringList({keyLine("1", "openinggreetingch", "Action", c.action),
                                                          keyLine("1", "openinggreetingch", "ConversationName", "(NULL)"),
                                                          keyLine("1", "openinggreetingch", "DestinationObjectIDType", "(NULL)"),
                                                          keyLine("1", "openinggreetingch", "DestinationObjectID", "(NULL)")}));
        EXPECT_EQ(text(key), c.text);
        EXPECT_EQ(type(key), Leaf);
        EXPECT_EQ(grid().childCount(key), 0);
        EXPECT_EQ(checkedItems(), QStringList{c.item});
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(LinkCommandsTest, LockKeyFollowsTheStoredFlagNotAStaleMark)
{
    const int key = row({"0"});
    select(key);
    ASSERT_FALSE(menu().LinkLockKey->isChecked());
    // A mark left from another row says locked; the key is not.
    menu().LinkLockKey->setChecked(true);
    // Calling the routine directly leaves the forced mark in place, so the result shows that the
    // routine goes by the stored 0 and writes 1.
    keys().LinkLockKey_Click();
    // Field 4 of keyRow is the locked flag.
    EXPECT_EQ(keyRow("openinggreetingch", "0").section('|', 4), "1");
    EXPECT_TRUE(menu().LinkLockKey->isChecked());
    // The second click reads the stored 1 and writes 0, and the mark follows each time.
    keys().LinkLockKey_Click();
    EXPECT_EQ(keyRow("openinggreetingch", "0").section('|', 4), "0");
    EXPECT_FALSE(menu().LinkLockKey->isChecked());
    // Each click logs a single Locked line for the key.
    EXPECT_EQ(updateLines(),
              QStringList({keyLine("0", "openinggreetingch", "Locked", " 1"), keyLine("0", "openinggreetingch", "Locked", " 0")}));
    EXPECT_EQ(grid().row(), key);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(LinkCommandsTest, LockAndUnlockAllWriteEveryKeyAndOneLine)
{
    const int key = row({"#"});
    select(key);
    const QString text0 = text(key);
    menu().linkLockAllKeys->trigger();
    const QString opening = handlerId("openinggreetingch");
    // All 12 entries of the opening greeting handler are locked, not just the selected "#".
    EXPECT_EQ(f.site.scalar("SELECT count(*) FROM MenuEntry WHERE ParentObjectID = ? AND Locked = 1", {opening}).toInt32(), 12);
    // After the bulk write, the cached recordset is left on the selected row's entry.
    EXPECT_EQ(state().cache.rsMenuentry.field("Alias").toText(), "#");
    EXPECT_TRUE(menu().LinkLockKey->isChecked());
    menu().linkUnlockAllKeys->trigger();
    EXPECT_EQ(f.site.scalar("SELECT count(*) FROM MenuEntry WHERE ParentObjectID = ? AND Locked = 0", {opening}).toInt32(), 12);
    EXPECT_FALSE(menu().LinkLockKey->isChecked());
    // Each bulk command logs one summary line with "All" in place of an alias, not one line per
    // key.
    EXPECT_EQ(
        updateLines(),
        QStringList(
            {ChangeLogLine(f.clock.now(), "UPDATE", "MenuEntry", "All", "CallHandler", "openinggreetingch", "Locked", "TRUE"),
             ChangeLogLine(f.clock.now(), "UPDATE", "MenuEntry", "All", "CallHandler", "openinggreetingch", "UnLocked", "TRUE")}));
    // Locking does not change what the row shows.
    EXPECT_EQ(text(key), text0);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(LinkCommandsTest, AHandlerWithMoreThanTwelveKeysIsRefusedByEveryKeyCommand)
{
    const QString opening = handlerId("openinggreetingch");
    select(row({"0"}));
    // A 13th entry, reusing alias 0, is added to the handler.
    f.site.execute("INSERT INTO MenuEntry (MenuEntryObjectID, ParentObjectID, Alias, Action, Locked) "
                   "VALUES ('{00000000-0000-0000-0000-0000000000AA}', ?, '0', 1, 0)",
                   {opening});
    // The cache is requeried so that the commands see the extra entry.
    state().cache.RequeryAllRecordsets();
    // A snapshot of the whole table proves afterwards that no command wrote anything.
    const QString before = f.site.tableText("MenuEntry");
    struct Case {
        const char* item;
        const char* routine;
    };
    // The routine named in each message is spelled differently from the item, e.g. linkLockAllKeys
    // reports LinkLockAllKeys_Click.
    const Case cases[] = {{"LinkIgnoreKey", "LinkIgnoreKey_Click"},
                          {"LinkSkipGreeting", "LinkSkipGreeting_Click"},
                          {"LinkLockKey", "LinkLockKey_Click"},
                          {"linkLockAllKeys", "LinkLockAllKeys_Click"},
                          {"linkUnlockAllKeys", "LinkUnLockAllKeys_Click"}};
    for (const Case& c : cases) {
        // Messages are cleared before each command so that each is checked alone.
        messages().clear();
        f.control<QAction>(c.item)->trigger();
        EXPECT_EQ(
            messages(),
            QStringList{QString("Error in %1 routing - rsMenuentry recordset does not have a proper filter on.").arg(c.routine)});
    }
    EXPECT_EQ(f.site.tableText("MenuEntry"), before);
    EXPECT_TRUE(updateLines().isEmpty());
}

TEST_F(LinkCommandsTest, AChangeByAnotherConnectionIsReportedOnceAndNothingIsOverwritten)
{
    const QString operatorId = handlerId("operatorch");
    const int key = row({"0"});
    select(key);
    const QString shown = text(key);
    // Another tool changes the same entry after the tree read it.
    f.site.execute("UPDATE MenuEntry SET Action = 1, ConversationName = NULL, DestinationObjectID = NULL "
                   "WHERE ParentObjectID = ? AND Alias = '0'",
                   {handlerId("openinggreetingch")});
    // The tree read key 0 before the other connection's update, so this write meets a changed row.
    menu().LinkTakeMessage->trigger();
    const QString located = "Row cannot be located for updating. Some values may have been changed since it was last read.";
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("(error):")) << messages()[0].toStdString();
    // A routed link command reports an error prefix, the database text and the procedure and form.
    EXPECT_TRUE(messages()[0].endsWith(" (" + located + ") in procedure linkProcessLinkInfo of Form frmMain"))
        << messages()[0].toStdString();
    // The stored row is the other tool's: Hang Up with no destination, and type 3 left in place
    // because its UPDATE did not touch that column.
    EXPECT_EQ(keyRow("openinggreetingch", "0"), "1|<null>|<null>|3|0");
    EXPECT_TRUE(updateLines().isEmpty());
    // The row and the pane show what the other tool stored, not the link the refused write read.
    EXPECT_NE(text(key), shown);
    // After the refusal the row is redrawn from what is stored.
    EXPECT_EQ(text(key), "0: Hang Up");
    EXPECT_EQ(f.control<QLineEdit>("txtLeafAction")->text(), "Hang Up");
    Recordset& entries = state().cache.rsMenuentry;
    entries.moveFirst();
    ASSERT_TRUE(entries.find("Alias", "0"));
    // The cached recordset is refreshed too, so a later command reads the stored action.
    EXPECT_EQ(entries.field("Action").toInt32(), 1) << "the cached row shows what the database holds";

    // The same for a key command.
    select(row({"1"}));
    const QString keyOneShown = text(row({"1"}));
    // Only key 1's conversation is changed elsewhere this time.
    f.site.execute("UPDATE MenuEntry SET ConversationName = 'PHTransfer' WHERE ParentObjectID = ? AND Alias = '1'",
                   {handlerId("openinggreetingch")});
    messages().clear();
    menu().LinkIgnoreKey->trigger();
    // Key commands report in a shorter form, as the routine name followed by a colon and the
    // database text.
    EXPECT_EQ(messages(), QStringList{"Error in LinkIgnoreKey_Click:" + located});
    // Fields 0 and 1 are the action and the conversation the other tool left.
    EXPECT_EQ(keyRow("openinggreetingch", "1").section('|', 0, 1), "2|PHTransfer");
    EXPECT_TRUE(updateLines().isEmpty());
    // The refused Ignore leaves the key a handler row redrawn with the stored Ring Phone link.
    EXPECT_EQ(type(row({"1"})), CallHandler);
    EXPECT_NE(keyOneShown, text(row({"1"})));
    EXPECT_EQ(text(row({"1"})), "1: Sales - Ext:120 - (Ring Phone)");
    (void)operatorId;
}

TEST_F(LinkCommandsTest, AKeyChangedElsewhereThatASearchReadIsRefusedAndItsRowAndThePaneShowWhatIsStored)
{
    const QString located = "Row cannot be located for updating. Some values may have been changed since it was last read.";
    struct Case {
        const char* key;
        QAction* command;
        QString message;
    };
    // One routed link command and one key command, each with its own message form.
    const Case cases[] = {
        {"0", menu().LinkTakeMessage, "(error):-2147217864 (" + located + ") in procedure linkProcessLinkInfo of Form frmMain"},
        {"1", menu().LinkIgnoreKey, "Error in LinkIgnoreKey_Click:" + located},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const int key = row({c.key});
        select(key);
        // Another tool sends the key to the operator's greeting; a search reads that.
        storeKey("openinggreetingch", c.key, 2, "PHGreeting", handlerId("operatorch"), 3);
        // The search brings the other tool's values into the application; the command below is
        // still refused.
        f.searchSubscribersAndCancel();
        // The stored row is snapshotted so that the refused command can be shown to leave it
        // untouched.
        const QString theirs = keyRow("openinggreetingch", c.key);
        messages().clear();
        c.command->trigger();
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(keyRow("openinggreetingch", c.key), theirs);
        EXPECT_TRUE(updateLines().isEmpty());
        // Both the row and the detail pane now show the operator's greeting that is stored.
        EXPECT_EQ(text(key), QString(c.key) + ": Operator - Ext:110 - (Greeting)");
        EXPECT_EQ(objectId(key), handlerId("operatorch"));
        EXPECT_EQ(f.control<QLineEdit>("txtHandlerProfileDisplayName")->text(), "Operator") << "the pane shows the destination";
    }

    // A lock another tool set, read by a search, is not undone by a click on an item still unmarked.
    select(row({"2"}));
    ASSERT_FALSE(menu().LinkLockKey->isChecked());
    // The lock is set elsewhere while the item is still unmarked.
    f.site.execute("UPDATE MenuEntry SET Locked = 1 WHERE ParentObjectID = ? AND Alias = '2'", {handlerId("openinggreetingch")});
    f.searchSubscribersAndCancel();
    messages().clear();
    // A click on the unmarked item would lock, and the entry has changed since it was read, so it
    // is refused.
    menu().LinkLockKey->trigger();
    EXPECT_EQ(messages(), QStringList{"Error in LinkLockKey_Click:" + located});
    EXPECT_EQ(
        f.site.scalar("SELECT Locked FROM MenuEntry WHERE ParentObjectID = ? AND Alias = '2'", {handlerId("openinggreetingch")})
            .toInt32(),
        1);
    EXPECT_TRUE(updateLines().isEmpty());
    EXPECT_TRUE(menu().LinkLockKey->isChecked()) << "the item shows the stored lock";
    // What the item shows now is what its next click is judged by.
    menu().LinkLockKey->trigger();
    // Messages were not cleared, so a size of 1 means this click raised nothing new.
    EXPECT_EQ(messages().size(), 1);
    // Clicking the marked item unlocks, and this time the write goes through and logs one line.
    EXPECT_EQ(
        f.site.scalar("SELECT Locked FROM MenuEntry WHERE ParentObjectID = ? AND Alias = '2'", {handlerId("openinggreetingch")})
            .toInt32(),
        0);
    EXPECT_EQ(updateLines().size(), 1);
}

TEST_F(LinkCommandsTest, AKeyDeletedByAnotherToolIsReportedOnceAndNothingIsLogged)
{
    const int key = row({"0"});
    select(key);
    // The entry is removed behind the tree's back after it was selected.
    f.site.execute("DELETE FROM MenuEntry WHERE ParentObjectID = ? AND Alias = '0'", {handlerId("openinggreetingch")});
    menu().LinkHangUp->trigger();
    ASSERT_EQ(messages().size(), 1) << messages().join('|').toStdString();
    EXPECT_TRUE(messages()[0].startsWith("(error):")) << messages()[0].toStdString();
    EXPECT_TRUE(messages()[0].endsWith("in procedure linkProcessLinkInfo of Form frmMain")) << messages()[0].toStdString();
    EXPECT_TRUE(updateLines().isEmpty());
    // Eleven entries remain, so the refused command did not recreate key 0.
    EXPECT_EQ(f.site.scalar("SELECT count(*) FROM MenuEntry WHERE ParentObjectID = ?", {handlerId("openinggreetingch")}).toInt32(),
              11);

    messages().clear();
    // The lock command on the same missing entry is refused as well, in the key-command form.
    menu().LinkLockKey->trigger();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("Error in LinkLockKey_Click:")) << messages()[0].toStdString();
    EXPECT_TRUE(updateLines().isEmpty());
}

} // namespace

namespace {

TEST_F(LinkCommandsTest, FiltersLeftByOtherRoutinesMisleadNeitherThePopupNorTheCommands)
{
    RecordsetCache& cache = state().cache;
    // A filter left by another routine names a different parent than the selected row's.
    cache.rsMenuentry.setFilter("ParentObjectID", "{00000000-0000-0000-0000-000000000000}");
    const int key = row({"0"});
    select(key);
    // The popup still marks the items of key 0's stored link.
    EXPECT_EQ(checkedItems(), QStringList({"LinkCallHandler", "LinkAttemptTransfer"}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();

    // Every handler's entries under no filter: the command narrows them itself.
    cache.rsMenuentry.clearFilter();
    // The command narrows the unfiltered recordset to the row's handler before writing key 0.
    menu().LinkIgnoreKey->trigger();
    EXPECT_EQ(keyRow("openinggreetingch", "0"), "0|<null>|<null>|<null>|0");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();

    // The root item makes the row's handler the root of a new tree.
    select(row({"1"}));
    // The row's handler becomes the new root, and row 0 then shows its name.
    menu().PopUpSetAsTreeRoot->trigger();
    EXPECT_EQ(tree().TreeRootObjectID(), handlerId("salesch"));
    EXPECT_EQ(text(0), "Sales");
}

TEST_F(LinkCommandsTest, LockAndUnlockAllSetEveryKeyWhateverLockAnotherToolLeftAndReportOnlyAnEntryGone)
{
    const QString opening = handlerId("openinggreetingch");
    const QString located = "Row cannot be located for updating. Some values may have been changed since it was last read.";
    // Key 3's stored action is remembered so that each run can restore it before the other tool
    // changes it.
    const int keyThreeAction =
        f.site.scalar("SELECT Action FROM MenuEntry WHERE ParentObjectID = ? AND Alias = '3'", {opening}).toInt32();
    auto lockOf = [&](const char* key) {
        return f.site.scalar("SELECT Locked FROM MenuEntry WHERE ParentObjectID = ? AND Alias = ?", {opening, key}).toInt32();
    };
    // Another tool's writes, at the moments the scenarios name; `to` is the lock the command sets.
    auto lockElsewhere = [&](const char* key, int to) {
        f.site.execute("UPDATE MenuEntry SET Locked = ? WHERE ParentObjectID = ? AND Alias = ?", {to, opening, key});
    };
    struct Scenario {
        const char* name;
        std::function<void(int to)> beforeClick; // runs with the popup's row "#" current
        const char* deletedKey = nullptr;        // a key the other tool deletes: the one entry reported
    };
    // Four scenarios, each run with both bulk commands.
    const Scenario scenarios[] = {
        {"a key changed after the keys were read, the popup opened on the same row again",
         [&](int to) {
             lockElsewhere("2", to);
             // The popup is refreshed on the same row after the change.
             popUpState().AdjustMenuSettings();
         }},
        {"a key the popup showed, changed and then read by a search",
         [&](int to) {
             // The popup first shows key 2, then returns to "#" before the change elsewhere.
             select(row({"2"}));
             select(row({"#"}));
             lockElsewhere("2", to);
             f.searchSubscribersAndCancel();
             popUpState().AdjustMenuSettings();
         }},
        {"the popup's own key changed while the popup is open", [&](int to) { lockElsewhere("#", to); }},
        {"a key deleted while the popup is open",
         [&](int) { f.site.execute("DELETE FROM MenuEntry WHERE ParentObjectID = ? AND Alias = '5'", {opening}); }, "5"},
    };
    struct Command {
        QAction* item;
        int to;
        const char* column;
        const char* procedure;
    };
    // These procedure names are the ones the bulk commands report when an entry is gone.
    const Command commands[] = {{menu().linkLockAllKeys, 1, "Locked", "linkLockAllKeys_Click"},
                                {menu().linkUnlockAllKeys, 0, "UnLocked", "linkUnlockAllKeys_Click"}};
    for (const Scenario& s : scenarios) {
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(c.column) + ": " + s.name);
            // Every lock is set opposite to the command's target, so every key must change.
            f.site.execute("UPDATE MenuEntry SET Locked = ? WHERE ParentObjectID = ?", {1 - c.to, opening});
            // Key 3's action, changed in the previous run, is restored.
            f.site.execute("UPDATE MenuEntry SET Action = ? WHERE ParentObjectID = ? AND Alias = '3'", {keyThreeAction, opening});
            rebuild();
            select(row({"#"}));
            // With all keys at the opposite flag, the mark starts checked only before an unlock.
            ASSERT_EQ(menu().LinkLockKey->isChecked(), c.to == 0);
            s.beforeClick(c.to);
            // The other tool's change to another column of a key, which the command must keep.
            f.site.execute("UPDATE MenuEntry SET Action = 1 WHERE ParentObjectID = ? AND Alias = '3'", {opening});
            messages().clear();
            const int lines = updateLines().size();
            c.item->trigger();
            // Only a deleted entry produces a message, and it names the bulk command's procedure.
            const QStringList expected =
                s.deletedKey
                    ? QStringList{QString("(error):-2147217864 (%1) in procedure %2 of Form frmMain").arg(located, c.procedure)}
                    : QStringList();
            EXPECT_EQ(messages(), expected);
            // With one entry gone, 11 of the keys carry the target lock.
            EXPECT_EQ(
                f.site.scalar("SELECT count(*) FROM MenuEntry WHERE ParentObjectID = ? AND Locked = ?", {opening, c.to}).toInt32(),
                s.deletedKey ? 11 : 12);
            EXPECT_EQ(lockOf("3"), c.to);
            EXPECT_EQ(f.site.scalar("SELECT Action FROM MenuEntry WHERE ParentObjectID = ? AND Alias = '3'", {opening}).toInt32(),
                      1)
                << "only the lock is written";
            // One summary line is still logged when an entry is gone.
            EXPECT_EQ(updateLines().mid(lines), QStringList{ChangeLogLine(f.clock.now(), "UPDATE", "MenuEntry", "All",
                                                                          "CallHandler", "openinggreetingch", c.column, "TRUE")});
            EXPECT_EQ(state().cache.rsMenuentry.field("Alias").toText(), "#");
            // The mark ends up matching the stored lock of "#", and so the command's target.
            EXPECT_EQ(menu().LinkLockKey->isChecked(), lockOf("#") == 1) << "the mark shows the stored lock";
            EXPECT_EQ(menu().LinkLockKey->isChecked(), c.to == 1);
            // The deleted key is reinserted so that the next command again starts with 12 entries;
            // its lock is reset at the top of the loop.
            if (s.deletedKey)
                f.site.execute("INSERT INTO MenuEntry (MenuEntryObjectID, ParentObjectID, Alias, Action, Locked) "
                               "VALUES ('{00000000-0000-0000-0000-0000000000A5}', ?, ?, 1, 0)",
                               {opening, s.deletedKey});
        }
    }
}

} // namespace
