#include "fixtures/DatabaseLog.h"
#include "fixtures/TableRebuild.h"
#include "profile/ProfileFixture.h"
#include "tree/TreeRowModel.h"
#include "widgets/BoundGrid.h"
#include "widgets/OutlineGrid.h"

#include <sqlite3.h>

namespace {

const QString kRowChanged = "Row cannot be located for updating. Some values may have been changed since it was last read.";

class ExtensionTest : public ::testing::Test, public ProfileFixture {
protected:
    void SetUp() override { startProfile(); }

    QString inUse(const QString& kind, const QString& alias, const QString& name) const
    {
        return "That extension is in use by the following objects:\r\n    " + kind + " with alias=" + alias
               + " and a display name=" + name + "\r\n";
    }
    QString listedExtension(int kind, const QString& alias)
    {
        control<QComboBox>("cmbShowObjectType")->setCurrentIndex(kind);
        auto* list = control<BoundGrid>("gridObjects");
        for (int r = 0; r < list->rows().rowCount(); ++r)
            if (list->rows().cell(r, 1).textOrEmpty() == alias)
                return list->rows().cell(r, 3).textOrEmpty();
        return "(not listed)";
    }
};

TEST_F(ExtensionTest, AHandlersExtensionIsAddedChangedAndRemovedWithItsLogLineAndRedraw)
{
    const QString goodbye = handlerId("goodbyech");
    exec("DELETE FROM DTMFAccessID WHERE ParentObjectID = $H", "goodbyech");
    showHandler("goodbyech");
    struct Step {
        const char* typed;
        const char* rows;  // the handler's rows of the extension table afterwards
        const char* value; // the log line's value
    };
    const Step steps[] = {
        {"191", "191:1:3", "191"},    // added
        {" 192 ", "192:1:3", "192"},  // changed, without the blanks
        {"", "", "(NULL)"},           // removed
        {"", "", "(NULL)"},           // nothing to remove: still logged
        {"0070", "0070:1:3", "0070"}, // digits as typed
        {"7", "7:1:3", "7"},          // one digit is enough for a handler
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        const int lines = updateLines().size();
        edit("txtHandlerProfileExtension", s.typed, "txtHandlerProfileAlias");
        EXPECT_EQ(extensionRows(goodbye), s.rows);
        EXPECT_EQ(linesSince(lines), QStringList{line("CallHandler", "goodbyech", "DTMFAccessID", s.value)});
        EXPECT_EQ(shown("txtHandlerProfileExtension"), QString(s.typed).trimmed());
        EXPECT_TRUE(control("txtHandlerProfileAlias")->hasFocus());
    }
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
    EXPECT_EQ(listedExtension(0, "goodbyech"), "7");
    for (const QString& text : treeRowsOf(goodbye))
        EXPECT_TRUE(text.contains("Goodbye - Ext:7")) << text.toStdString();

    // Retyping the stored extension does nothing at all.
    const int lines = updateLines().size();
    edit("txtHandlerProfileExtension", "7", "txtHandlerProfileAlias");
    EXPECT_EQ(linesSince(lines), QStringList());

    // The display name edited next reaches the same handler.
    edit("txtHandlerProfileDisplayName", "Farewell", "txtHandlerProfileAlias");
    EXPECT_EQ(aliasColumn("CallHandler", "goodbyech", "TextName").toText(), "Farewell");
}

TEST_F(ExtensionTest, DirectoryAndInterviewHandlersGetRowsOfTheirOwnTypeAndOnlyTheDirectoryIsRelisted)
{
    const QString directory = directoryId("companydirectory");
    showDirectory("companydirectory");
    edit("txtDirectoryHandlerExtension", "", "txtDirectoryHandlerAlias");
    EXPECT_EQ(extensionRows(directory), "");
    edit("txtDirectoryHandlerExtension", "401", "txtDirectoryHandlerAlias");
    EXPECT_EQ(extensionRows(directory), "401:1:6");
    EXPECT_EQ(updateLines().last(), line("NameLookupHandler", "companydirectory", "DTMFAccessID", "401"));
    EXPECT_EQ(listedExtension(3, "companydirectory"), "401");

    const QString feedback = interviewerId("customerfeedback");
    const QString listedBefore = listedExtension(2, "customerfeedback");
    showInterviewer("customerfeedback");
    edit("txtInterviewerExtension", "", "txtInterviewerAlias");
    edit("txtInterviewerExtension", "301", "txtInterviewerAlias");
    EXPECT_EQ(extensionRows(feedback), "301:1:5");
    EXPECT_EQ(updateLines().last(), line("InterviewHandler", "customerfeedback", "DTMFAccessID", "301"));
    for (const QString& text : treeRowsOf(feedback))
        EXPECT_TRUE(text.endsWith("- Ext:301")) << text.toStdString();
    auto* list = control<BoundGrid>("gridObjects");
    QString listed;
    for (int r = 0; r < list->rows().rowCount(); ++r)
        if (list->rows().cell(r, 1).textOrEmpty() == "customerfeedback")
            listed = list->rows().cell(r, 3).textOrEmpty();
    EXPECT_EQ(listed, listedBefore) << "the list is not reloaded for an interview handler";
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

TEST_F(ExtensionTest, RefusedExtensionsBringTheirReasonAndTheStoredExtensionBack)
{
    struct Case {
        QString typed;
        QString message;
    };
    const QList<Case> cases = {
        {"12a", "Only numbers are allowed for the extension number"},
        {"abc", "Only numbers are allowed for the extension number"},
        {"+12", "Only numbers are allowed for the extension number"},
        {"1e3", "Only numbers are allowed for the extension number"},
        {"1 2", "Only numbers are allowed for the extension number"},
        {"-12", "Extensions must be positive numbers only"},
        {"12.5", "Extension must be a whole number only"},
        {"2001", inUse("Subscriber in the dialing domain", "amoreno", "Alice Moreno")},
        {" 2001", inUse("Subscriber in the dialing domain", "amoreno", "Alice Moreno")},
        {"5000", inUse("Subscriber in the dialing domain", "fhaddad", "Farid Haddad")},
        {"120", inUse("Call Handler", "salesch", "Sales")},
        {"300", inUse("Interview Handler", "customerfeedback", "Customer Feedback")},
        {"400", inUse("Name Lookup Handler", "companydirectory", "Company Directory")},
        {"500", inUse("Public Distribution List", "allemployees", "All Employees")},
        {"7999", inUse("Location Object", "brightwater-hq", "Brightwater Headquarters")},
    };
    const QString operatorId = handlerId("operatorch");
    showHandler("operatorch");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        f.prompts.messages.clear();
        const int lines = updateLines().size();
        edit("txtHandlerProfileExtension", c.typed, "txtHandlerProfileAlias");
        EXPECT_EQ(f.prompts.messages, QStringList{c.message});
        EXPECT_EQ(shown("txtHandlerProfileExtension"), "110");
        EXPECT_EQ(extensionRows(operatorId), "110:1:3");
        EXPECT_EQ(linesSince(lines), QStringList());
    }
    // 31 digits do not fit the box; its 30 are a free extension.
    const QString digits31 = QString(31, '9');
    edit("txtHandlerProfileExtension", digits31, "txtHandlerProfileAlias");
    EXPECT_EQ(extensionRows(operatorId), QString(30, '9') + ":1:3");
}

TEST_F(ExtensionTest, OnlyThePrimaryRowOfAnObjectWithASecondExtensionIsChangedOrRemoved)
{
    const QString operatorId = handlerId("operatorch");
    // The second extension comes first in the table.
    exec("DELETE FROM DTMFAccessID WHERE ParentObjectID = $H", "operatorch");
    f.site.execute("INSERT INTO DTMFAccessID (DTMFAccessID, ParentObjectID, ParentObjectIDType, IsPrimaryID) VALUES "
                   "('111', ?1, 3, 0), ('110', ?1, 3, 1)",
                   {operatorId});
    showHandler("operatorch");
    edit("txtHandlerProfileExtension", "115", "txtHandlerProfileAlias");
    EXPECT_EQ(extensionRows(operatorId), "111:0:3,115:1:3");
    edit("txtHandlerProfileExtension", "", "txtHandlerProfileAlias");
    EXPECT_EQ(extensionRows(operatorId), "111:0:3");
    edit("txtHandlerProfileExtension", "116", "txtHandlerProfileAlias");
    EXPECT_EQ(extensionRows(operatorId), "111:0:3,116:1:3");
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

TEST_F(ExtensionTest, AnExtensionRowChangedElsewhereIsReportedOnceAndNothingIsOverwrittenOrLogged)
{
    const QString operatorId = handlerId("operatorch");
    showHandler("operatorch");
    exec("UPDATE DTMFAccessID SET DTMFAccessID = '119' WHERE ParentObjectID = $H", "operatorch");
    const int lines = updateLines().size();
    edit("txtHandlerProfileExtension", "115", "txtHandlerProfileAlias");
    EXPECT_EQ(f.prompts.messages, QStringList{"Error in txtHandlerProfileExtension: " + kRowChanged});
    EXPECT_EQ(extensionRows(operatorId), "119:1:3");
    EXPECT_EQ(shown("txtHandlerProfileExtension"), "119");
    EXPECT_EQ(linesSince(lines), QStringList());
    EXPECT_EQ(f.state->cache.rsCallHandler.field("CallHandlerObjectID").toText(), operatorId);
}

TEST_F(ExtensionTest, AnExtensionGivenOutElsewhereSinceTheLoadIsFoundInUse)
{
    showHandler("operatorch");
    f.site.exec("UPDATE DTMFAccessID SET DTMFAccessID = '350' WHERE DTMFAccessID = '300'");
    edit("txtHandlerProfileExtension", "350", "txtHandlerProfileAlias");
    EXPECT_EQ(f.prompts.messages, QStringList{inUse("Interview Handler", "customerfeedback", "Customer Feedback")});
    EXPECT_EQ(extensionRows(handlerId("operatorch")), "110:1:3");
}

TEST_F(ExtensionTest, TheSubscribersReadOnlyBoxWritesThroughItsOwnHandlerToThePrimaryRow)
{
    const QString farid = subscriberId("fhaddad");
    showSubscriber("fhaddad");
    auto* box = control<QLineEdit>("txtSubscriberProfileExtension");
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_EQ(box->text(), "2006");

    // Left as shown: nothing happens.
    int lines = updateLines().size();
    leaveField("txtSubscriberProfileExtension", "txtSubscriberProfileAlias");
    EXPECT_EQ(linesSince(lines), QStringList());

    edit("txtSubscriberProfileExtension", "0206", "txtSubscriberProfileAlias");
    EXPECT_EQ(extensionRows(farid), "0206:1:1,5000:0:1");
    EXPECT_EQ(linesSince(lines), QStringList{line("CallHandler", "fhaddad_ch", "DTMFAccessID", " 206")});
    EXPECT_EQ(listedExtension(1, "fhaddad"), "0206");

    // Refused: too short, in use.
    for (const auto& [typed, message] :
         QList<std::pair<QString, QString>>{{"12", "Extensions must be at least 3 digits in length"},
                                            {"2001", inUse("Subscriber in the dialing domain", "amoreno", "Alice Moreno")}}) {
        f.prompts.messages.clear();
        lines = updateLines().size();
        edit("txtSubscriberProfileExtension", typed, "txtSubscriberProfileAlias");
        EXPECT_EQ(f.prompts.messages, QStringList{message});
        EXPECT_EQ(box->text(), "0206");
        EXPECT_EQ(extensionRows(farid), "0206:1:1,5000:0:1");
        EXPECT_EQ(linesSince(lines), QStringList());
    }
}

TEST_F(ExtensionTest, ASubscriberWithoutAnExtensionCanBeTabbedThroughWithoutAMessage)
{
    const QString ben = subscriberId("bcarter");
    f.site.execute("DELETE FROM DTMFAccessID WHERE ParentObjectID = ?", {ben});
    showSubscriber("bcarter");
    EXPECT_EQ(shown("txtSubscriberProfileExtension"), "");
    const int lines = updateLines().size();
    for (int i = 0; i < 3; ++i)
        leaveField("txtSubscriberProfileExtension", "txtSubscriberProfileAlias");
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
    EXPECT_EQ(linesSince(lines), QStringList());

    // Given digits, the subscriber's primary row is made.
    edit("txtSubscriberProfileExtension", "2022", "txtSubscriberProfileAlias");
    EXPECT_EQ(extensionRows(ben), "2022:1:1");
    EXPECT_EQ(updateLines().last(), line("CallHandler", "bcarter_ch", "DTMFAccessID", " 2022"));
}

TEST_F(ExtensionTest, AnExtensionChangedElsewhereThatASearchReadIsRefusedAndShownAsStoredWhereverItShows)
{
    struct Case {
        const char* what;
        int kind; // in the object list and the pane: 0 call handler, 2 interview handler, 3 directory handler
        const char* alias;
        const char* box;
        const char* elsewhere;
        const char* message;
        const char* theirs; // the other program's primary extension; empty: it removed the row
        const char* typed;  // nullptr: the box is left as shown
    };
    const Case cases[] = {
        {"changed, then typed", 0, "operatorch", "txtHandlerProfileExtension", "txtHandlerProfileAlias",
         "Error in txtHandlerProfileExtension: ", "119", "115"},
        {"changed, then left as shown", 2, "customerfeedback", "txtInterviewerExtension", "txtInterviewerAlias",
         "Error in txtInterviewerExtension_Validate: ", "319", nullptr},
        {"removed, then left as shown", 3, "companydirectory", "txtDirectoryHandlerExtension", "txtDirectoryHandlerAlias",
         "Error in txtdirectoryhandlerextension: ", "", nullptr},
        {"changed, then cleared", 0, "operatorch", "txtHandlerProfileExtension", "txtHandlerProfileAlias",
         "Error in txtHandlerProfileExtension: ", "118", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = showListed(c.kind, c.alias);
        const QString shownBefore = shown(c.box);
        ASSERT_FALSE(shownBefore.isEmpty());
        if (QString(c.theirs).isEmpty())
            f.site.execute("DELETE FROM DTMFAccessID WHERE ParentObjectID = ?", {id});
        else
            f.site.execute("UPDATE DTMFAccessID SET DTMFAccessID = ? WHERE ParentObjectID = ?", {c.theirs, id});
        f.searchSubscribersAndCancel();
        const QString rows = extensionRows(id);
        f.prompts.messages.clear();
        const int lines = updateLines().size();
        if (c.typed)
            edit(c.box, c.typed, c.elsewhere);
        else
            leaveField(c.box, c.elsewhere);
        EXPECT_EQ(f.prompts.messages, QStringList{c.message + kRowChanged});
        EXPECT_EQ(extensionRows(id), rows);
        EXPECT_EQ(linesSince(lines), QStringList());
        EXPECT_EQ(shown(c.box), QString(c.theirs));
        for (const QString& text : treeRowsOf(id))
            EXPECT_FALSE(text.contains("Ext:" + shownBefore)) << text.toStdString();
        if (c.kind != 2) {
            // The list is read again as after a change of ours; it does not show the interview handler's.
            auto* list = control<BoundGrid>("gridObjects");
            QString listed = "(not listed)";
            for (int r = 0; r < list->rows().rowCount(); ++r)
                if (list->rows().cell(r, 1).textOrEmpty() == c.alias)
                    listed = list->rows().cell(r, 3).textOrEmpty();
            EXPECT_EQ(listed, c.theirs);
        }

        // What is shown now is what the next change is judged by.
        f.prompts.messages.clear();
        edit(c.box, "117", c.elsewhere);
        EXPECT_EQ(f.prompts.messages, QStringList());
        EXPECT_EQ(shown(c.box), "117");
        edit(c.box, shownBefore, c.elsewhere);
        EXPECT_EQ(f.prompts.messages, QStringList());
    }
}

// A box that came to show the extension another program stored writes nothing, and the extension
// typed next is judged by it: typed into agreement (whether a search read the change first or the
// editor found it itself), put back after a bad entry, or shown after a refusal.
TEST_F(ExtensionTest, AnExtensionShownInAgreementWithAChangeMadeElsewhereIsNoConflictForTheNextOne)
{
    const struct {
        const char* what;
        int kind; // in the object list and the pane: 0 call handler, 1 subscriber, 2 interview handler, 3 directory handler
        const char* alias;
        const char* box;
        const char* elsewhere;
    } cases[] = {
        {"call handler", 0, "operatorch", "txtHandlerProfileExtension", "txtHandlerProfileAlias"},
        {"subscriber", 1, "fhaddad", "txtSubscriberProfileExtension", "txtSubscriberProfileAlias"},
        {"interview handler", 2, "customerfeedback", "txtInterviewerExtension", "txtInterviewerAlias"},
        {"directory handler", 3, "companydirectory", "txtDirectoryHandlerExtension", "txtDirectoryHandlerAlias"},
    };
    const struct {
        const char* way;
        bool searched;
        const char* typed; // empty: the other program's extension
        bool message;
    } ways[] = {
        {"typed after a search", true, "", false},
        {"typed", false, "", false},
        {"put back after a bad entry", false, "abc", true},
        {"shown after a refusal", false, "640", true},
    };
    int round = 0;
    for (const auto& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QString("%1, %2").arg(way.way, c.what).toStdString());
            const QString id = c.kind == 1 ? subscriberId(c.alias) : showListed(c.kind, c.alias);
            if (c.kind == 1)
                showSubscriber(c.alias);
            ++round;
            const QString theirs = QString("61%1%2").arg(c.kind).arg(round), mine = QString("62%1%2").arg(c.kind).arg(round);
            f.site.execute("UPDATE DTMFAccessID SET DTMFAccessID = ? WHERE ParentObjectID = ? AND IsPrimaryID = 1", {theirs, id});
            if (way.searched)
                f.searchSubscribersAndCancel();
            f.prompts.messages.clear();
            const int lines = updateLines().size();
            edit(c.box, *way.typed ? QString(way.typed) : theirs, c.elsewhere);
            EXPECT_EQ(f.prompts.messages.size(), way.message ? 1 : 0) << f.prompts.messages.join('|').toStdString();
            EXPECT_EQ(shown(c.box), theirs);
            EXPECT_EQ(linesSince(lines), QStringList());
            f.prompts.messages.clear();
            edit(c.box, mine, c.elsewhere);
            EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
            EXPECT_TRUE(extensionRows(id).startsWith(mine + ":")) << extensionRows(id).toStdString();
            EXPECT_EQ(linesSince(lines).size(), 1);
        }
    }
}

// The handlers' join names the index of primary extensions. Another program drops it, rebuilds
// the extensions without it or makes an index of that name on another table or by an expression
// while Sales shows, and renames Sales: the pane shows the new name once read again, and the
// display name and an extension typed next are stored, logged and shown without a message.
TEST_F(ExtensionTest, AnIndexTheHandlersReadNamesChangedElsewhereWhileTheWindowIsOpenStopsNoReadOrWrite)
{
    const QString sales = handlerId("salesch");
    const struct {
        const char* what;
        std::function<void(SqliteDb&)> change;
    } changes[] = {
        {"dropped", [](SqliteDb& db) { db.exec("DROP INDEX DTMFAccessID_Primary"); }},
        {"the table rebuilt without it", [](SqliteDb& db) { rebuildTable(db, "DTMFAccessID", false); }},
        {"made on another table",
         [](SqliteDb& db) { db.exec("DROP INDEX DTMFAccessID_Primary; CREATE INDEX DTMFAccessID_Primary ON CallHandler(Alias)"); }},
        {"made by an expression",
         [](SqliteDb& db) {
             db.exec("DROP INDEX DTMFAccessID_Primary; CREATE UNIQUE INDEX DTMFAccessID_Primary ON "
                     "DTMFAccessID(lower(ParentObjectID)) WHERE IsPrimaryID = 1");
         }},
    };
    int n = 0;
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const QString digits = QString::number(125 + n);
        const QString floor = QString("Sales Floor %1").arg(n), team = QString("Sales Team %1").arg(n);
        ++n;
        showHandler("salesch");
        {
            SqliteDb db(f.site.databasePath(), SqliteDb::Mode::ReadWrite);
            c.change(db);
            db.execute("UPDATE CallHandler SET TextName = ? WHERE Alias = 'salesch'", {floor});
        }
        showHandler("salesch");
        EXPECT_EQ(shown("txtHandlerProfileDisplayName"), floor);

        f.prompts.messages.clear();
        const int lines = updateLines().size();
        edit("txtHandlerProfileDisplayName", team, "txtHandlerProfileAlias");
        edit("txtHandlerProfileExtension", digits, "txtHandlerProfileAlias");
        EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
        EXPECT_EQ(aliasColumn("CallHandler", "salesch", "TextName").toText(), team);
        EXPECT_EQ(extensionRows(sales), digits + ":1:3");
        EXPECT_EQ(linesSince(lines), (QStringList{line("CallHandler", "salesch", "TextName", team),
                                                  line("CallHandler", "salesch", "DTMFAccessID", digits)}));
        EXPECT_EQ(shown("txtHandlerProfileExtension"), digits);
        for (const QString& text : treeRowsOf(sales))
            EXPECT_TRUE(text.contains(team + " - Ext:" + digits)) << text.toStdString();

        // Made again as the server's schema makes it, for the next change.
        f.site.exec("DROP INDEX IF EXISTS DTMFAccessID_Primary;"
                    "CREATE UNIQUE INDEX DTMFAccessID_Primary ON DTMFAccessID(ParentObjectID) WHERE IsPrimaryID = 1");
    }
}

// Another program gave Farid's primary extension row the handlers' type: the handlers' join no
// longer shows it, and the box is empty. An extension typed in is written to that row, judged by
// the write itself, not by the join read back; stored, logged and shown without a message.
TEST_F(ExtensionTest, ASubscribersExtensionThatTheHandlersJoinCannotShowIsStoredWhenTyped)
{
    const QString farid = subscriberId("fhaddad");
    f.site.exec("UPDATE DTMFAccessID SET ParentObjectIDType = 3 WHERE DTMFAccessID = '2006'");
    showSubscriber("fhaddad");
    EXPECT_EQ(shown("txtSubscriberProfileExtension"), "");
    const int lines = updateLines().size();
    edit("txtSubscriberProfileExtension", "2099", "txtSubscriberProfileAlias");
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
    EXPECT_EQ(extensionRows(farid), "2099:1:3,5000:0:1");
    EXPECT_EQ(linesSince(lines), QStringList{line("CallHandler", "fhaddad_ch", "DTMFAccessID", " 2099")});
    EXPECT_EQ(shown("txtSubscriberProfileExtension"), "2099");
}

// Another program makes the object's rows unreadable the moment the extension is written: the
// table or view they are read from renamed or dropped, or the object deleted along with the write
// (by a trigger of that program). The rows read again after the write cannot show the extension, yet
// the change line names the object and the extension the write stored. Once the rows can be read
// again, the next extension is stored and logged without a message.
TEST_F(ExtensionTest, AnExtensionIsLoggedAsStoredWhenTheObjectCannotBeReadAgainAfterTheWrite)
{
    const auto viewSql = [&](const char* view) {
        return f.site.scalar("SELECT sql FROM sqlite_master WHERE name = ?", {view}).toText();
    };
    const QString interviewers = viewSql("vw_InterviewHandler"), directories = viewSql("vw_NameLookupHandler");
    const struct {
        const char* what;
        int kind; // in the object list and the pane: 0 call handler, 2 interview handler, 3 directory handler
        const char* alias;
        const char* box;
        const char* table; // the change line's table
        QString change;
        QString undo; // empty: the object is gone for good
        const char* typed;
        const char* rows;  // the object's extension rows afterwards; none: as they were
        const char* value; // the change line's value; none: the write was refused with this message
        const char* message = nullptr;
    } cases[] = {
        // The extension is written only while the handler is there, which the table gone cannot
        // tell: refused, with the database's word for it.
        {"call handlers renamed away, an extension typed", 0, "salesch", "txtHandlerProfileExtension", "CallHandler",
         "ALTER TABLE CallHandler RENAME TO CallHandler_X", "ALTER TABLE CallHandler_X RENAME TO CallHandler", "2454", nullptr,
         nullptr, "Error in txtHandlerProfileExtension: no such table: CallHandler"},
        // The handler's own row stays.
        {"a column of the call handlers renamed away, an extension typed", 0, "salesch", "txtHandlerProfileExtension",
         "CallHandler", "ALTER TABLE CallHandler RENAME COLUMN RecipientObjectID TO RecipientObjectID_X",
         "ALTER TABLE CallHandler RENAME COLUMN RecipientObjectID_X TO RecipientObjectID", "2455", "2455:1:3", "2455"},
        {"call handlers renamed away, the extension cleared", 0, "operatorch", "txtHandlerProfileExtension", "CallHandler",
         "ALTER TABLE CallHandler RENAME TO CallHandler_X", "ALTER TABLE CallHandler_X RENAME TO CallHandler", "", "", "(NULL)"},
        {"the interview handlers' view dropped", 2, "customerfeedback", "txtInterviewerExtension", "InterviewHandler",
         "DROP VIEW vw_InterviewHandler", interviewers, "2456", "2456:1:5", "2456"},
        {"the directory handlers' view dropped", 3, "companydirectory", "txtDirectoryHandlerExtension", "NameLookupHandler",
         "DROP VIEW vw_NameLookupHandler", directories, "2457", "2457:1:6", "2457"},
        {"the call handler deleted with the write", 0, "goodbyech", "txtHandlerProfileExtension", "CallHandler",
         "CREATE TRIGGER GoneWithIt AFTER UPDATE ON DTMFAccessID BEGIN "
         "DELETE FROM CallHandler WHERE CallHandlerObjectID = NEW.ParentObjectID; END",
         "", "2458", "2458:1:3", "2458"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = showListed(c.kind, c.alias);
        const QString rowsBefore = extensionRows(id);
        const QString shownBefore = shown(c.box);
        auto* box = control<QLineEdit>(c.box);
        ASSERT_TRUE(box->isVisible());
        f.site.exec(c.change);
        f.prompts.messages.clear();
        const int lines = updateLines().size();
        // As the administrator types: into the box, over what it shows, and on with the Tab key.
        auto type = [&](const QString& typed) {
            QTest::mouseClick(box, Qt::LeftButton);
            ASSERT_TRUE(box->hasFocus());
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            if (typed.isEmpty())
                QTest::keyClick(box, Qt::Key_Delete);
            else
                QTest::keyClicks(box, typed);
            QTest::keyClick(box, Qt::Key_Tab);
            ASSERT_FALSE(box->hasFocus());
        };
        type(c.typed);
        if (!c.undo.isEmpty())
            f.site.exec(c.undo);
        if (c.message) {
            EXPECT_EQ(f.prompts.messages, QStringList{c.message});
            EXPECT_EQ(extensionRows(id), rowsBefore);
            EXPECT_EQ(box->text(), shownBefore);
            EXPECT_EQ(linesSince(lines), QStringList());
        } else {
            EXPECT_EQ(extensionRows(id), c.rows);
            EXPECT_EQ(box->text(), c.typed);
            EXPECT_EQ(linesSince(lines), QStringList{line(c.table, c.alias, "DTMFAccessID", c.value)});
        }
        if (c.undo.isEmpty())
            continue;

        f.prompts.messages.clear();
        const QString next = QString("246%1").arg(round++);
        const int before = updateLines().size();
        type(next);
        EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
        EXPECT_EQ(extensionRows(id), next + (c.kind == 0 ? ":1:3" : c.kind == 2 ? ":1:5" : ":1:6"));
        EXPECT_EQ(linesSince(before), QStringList{line(c.table, c.alias, "DTMFAccessID", next)});
    }
}

// Another program deletes the object as its new extension is written. It holds its lock while
// the cache's objects give up waiting, so that they keep the rows read before, the object among
// them, and commits as the extension rows are read again, which then hold none of the object's.
// The row is still written only while the object is there: the edit is refused with one message,
// nothing is logged, no row names the deleted object, and the pane shows an object that exists.
TEST_F(ExtensionTest, NoExtensionRowIsWrittenForAnObjectAnotherProgramDeletedWhileTheWriteWaited)
{
    // The links that lead to the object hang up.
    const QStringList hangUp = {
        "UPDATE MenuEntry SET Action = 1, ConversationName = NULL, DestinationObjectID = NULL, DestinationObjectIDType = NULL "
        "WHERE DestinationObjectID = ?1",
        "UPDATE MessagingRule SET Action = 1, ConversationName = NULL, DestinationObjectID = NULL, DestinationObjectIDType = "
        "NULL WHERE DestinationObjectID = ?1",
        "UPDATE CallHandler SET AfterMessageAction = 1, AfterMessageConversation = NULL, AfterMessageObjectID = NULL, "
        "AfterMessageObjectIDType = NULL WHERE AfterMessageObjectID = ?1",
        "UPDATE Subscriber SET ExitAction = 1, ExitConversation = NULL, ExitObjectID = NULL, ExitObjectIDType = NULL "
        "WHERE ExitObjectID = ?1",
    };
    const struct {
        int kind; // in the object list and the pane: 0 call handler, 2 interview handler, 3 directory handler
        const char* alias;
        const char* box;
        const char* name;
        QStringList deletes; // besides its extensions and the links to it
    } cases[] = {
        {0,
         "salesch",
         "txtHandlerProfileExtension",
         "Sales",
         {"DELETE FROM MenuEntry WHERE ParentObjectID = ?1", "DELETE FROM MessagingRule WHERE ParentObjectID = ?1",
          "DELETE FROM ContactRule WHERE ParentObjectID = ?1", "DELETE FROM CallHandler WHERE CallHandlerObjectID = ?1"}},
        {2,
         "customerfeedback",
         "txtInterviewerExtension",
         "Customer Feedback",
         {"DELETE FROM InterviewQuestion WHERE ParentObjectID = ?1",
          "DELETE FROM InterviewHandler WHERE InterviewHandlerObjectID = ?1"}},
        {3,
         "companydirectory",
         "txtDirectoryHandlerExtension",
         "Company Directory",
         {"DELETE FROM NameLookupHandler WHERE NameLookupHandlerObjectID = ?1"}},
    };
    // What the other program's lock does to the cache's connection: the first waits give up at
    // once, one for each object recordset read again before the extension rows; the next wait
    // sees the other program commit, and waits no longer.
    struct OtherProgram {
        SqliteDb* holder = nullptr;
        int giveUps = 0;
        int waits = 0;
        bool committed = false;
    };
    const auto waitForOtherProgram = [](void* context, int retries) -> int {
        auto* other = static_cast<OtherProgram*>(context);
        if (retries == 0)
            ++other->waits;
        if (!other->committed && other->waits <= other->giveUps)
            return 0;
        if (!other->committed) {
            other->holder->exec("COMMIT");
            other->committed = true;
        }
        sqlite3_sleep(1);
        return retries < 100 ? 1 : 0;
    };
    sqlite3* cacheDb = f.state->cache.rsDTMFAccessID.activeConnection()->db().handle();
    const QString objectsGivingUp[] = {f.state->cache.rsCallHandler.source(), f.state->cache.rsInterviewHandler.source(),
                                       f.state->cache.rsDistributionList.source(), f.state->cache.rsLocation.source(),
                                       f.state->cache.rsNameLookupHandler.source()};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alias);
        const QString id = showListed(c.kind, c.alias);
        const QString typed = QString("755%1").arg(round++);
        auto* box = control<QLineEdit>(c.box);
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed);
        f.prompts.messages.clear();
        const int lines = updateLines().size();

        SqliteDb holder(f.site.databasePath(), SqliteDb::Mode::ReadWrite);
        holder.exec("BEGIN EXCLUSIVE");
        for (const QString& statement : QStringList{"DELETE FROM DTMFAccessID WHERE ParentObjectID = ?1"} + hangUp + c.deletes)
            holder.execute(statement, {id});
        OtherProgram other{&holder, int(std::size(objectsGivingUp))};
        sqlite3_busy_handler(cacheDb, waitForOtherProgram, &other);
        DatabaseLog log;
        QTest::keyClick(box, Qt::Key_Tab);
        sqlite3_busy_timeout(cacheDb, 5000);
        ASSERT_TRUE(other.committed);

        // As the other program's lock had it: the objects kept the rows read before, the
        // extension rows were read after its commit.
        const QStringList failed = log.linesWith("A requery failed and kept the rows read before:");
        for (const QString& source : objectsGivingUp)
            EXPECT_EQ(failed.filter(source).size(), 1) << source.toStdString();
        EXPECT_EQ(failed.size(), int(std::size(objectsGivingUp))) << failed.join('\n').toStdString();

        EXPECT_EQ(f.prompts.messages, QStringList{goneMessage(c.name)});
        EXPECT_EQ(extensionRows(id), "");
        EXPECT_EQ(f.site.scalar("SELECT count(*) FROM DTMFAccessID WHERE DTMFAccessID = ?", {typed}).toInt32(), 0);
        EXPECT_TRUE(linesSince(lines).filter(c.alias).isEmpty()) << linesSince(lines).join('|').toStdString();
        QString shownId;
        qint16 shownType = -1;
        ASSERT_TRUE(f.program->pane().ShownObject(shownId, shownType));
        EXPECT_NE(shownId, id);
        EXPECT_EQ(f.site.scalar("SELECT count(*) FROM CallHandler WHERE CallHandlerObjectID = ?", {shownId}).toInt32(), 1);

        // The number is free: another object takes it without a word.
        f.prompts.messages.clear();
        showHandler("operatorch");
        edit("txtHandlerProfileExtension", typed, "txtHandlerProfileAlias");
        EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
        EXPECT_EQ(extensionRows(handlerId("operatorch")), typed + ":1:3");
    }
}

// Another program deleted the object before an extension typed for it is left: the editor reads
// the extension rows again first, which then no longer hold the object, and the one message names
// it as the page showed it. Nothing is written or logged, and the pane shows an object that exists.
TEST_F(ExtensionTest, AnExtensionForAnObjectAnotherProgramDeletedNamesItAsThePageShowedIt)
{
    const struct {
        int kind; // in the object list: 0 call handler, 1 subscriber, 2 interview handler, 3 directory handler
        const char* alias;
        const char* box;
        const char* elsewhere;
        const char* name;
        const char* deletes;
    } cases[] = {
        {0, "salesch", "txtHandlerProfileExtension", "txtHandlerProfileAlias", "Sales",
         "DELETE FROM CallHandler WHERE CallHandlerObjectID = ?"},
        {3, "companydirectory", "txtDirectoryHandlerExtension", "txtDirectoryHandlerAlias", "Company Directory",
         "DELETE FROM NameLookupHandler WHERE NameLookupHandlerObjectID = ?"},
        {2, "customerfeedback", "txtInterviewerExtension", "txtInterviewerAlias", "Customer Feedback",
         "DELETE FROM InterviewHandler WHERE InterviewHandlerObjectID = ?"},
        // A subscriber is edited through its own call handler.
        {1, "bcarter", "txtSubscriberProfileExtension", "txtSubscriberProfileAlias", "Ben Carter",
         "DELETE FROM CallHandler WHERE CallHandlerObjectID = ?"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        QString id;
        if (c.kind == 1) {
            id = ownHandlerOf(c.alias);
            showSubscriber(c.alias);
        } else {
            id = showListed(c.kind, c.alias);
        }
        const QString typed = QString("755%1").arg(round++);
        f.site.execute(c.deletes, {id});
        f.prompts.messages.clear();
        const int lines = updateLines().size();

        edit(c.box, typed, c.elsewhere);

        EXPECT_EQ(f.prompts.messages, QStringList{goneMessage(c.name)});
        EXPECT_EQ(f.site.scalar("SELECT count(*) FROM DTMFAccessID WHERE DTMFAccessID = ?", {typed}).toInt32(), 0);
        EXPECT_TRUE(linesSince(lines).isEmpty()) << linesSince(lines).join('|').toStdString();
        QString shownId;
        qint16 shownType = -1;
        ASSERT_TRUE(f.program->pane().ShownObject(shownId, shownType));
        EXPECT_NE(shownId, id);
        EXPECT_EQ(f.site.scalar("SELECT count(*) FROM CallHandler WHERE CallHandlerObjectID = ?", {shownId}).toInt32(), 1);
    }
}

} // namespace
