/*
 * Tests that create call, interview and directory handlers through the Get dialogs on the demo
 * site, and check what each creation writes or leaves alone. Most tests change the site's
 * database, call start() to load it, open a dialog, fill in a name and an extension, and press
 * Create. They then check the prompts shown, the shared result, rows read back with SQL built by
 * the fixture's helpers, the stream files and the change log. A refused or failed creation is
 * checked by comparing snapshot() and the change log before and after: both must be unchanged.
 */
#include "data/ChangeLog.h"
#include "dialogs/GetHandlerDialog.h"
#include "fakes/ScriptedDialogs.h"
#include "fixtures/MainWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The change log's lines end in CR LF, so newLines() and the interview test split on this and not
// on a bare newline.
const QString kNewLine = QStringLiteral("\r\n");
// The Sales template's alias, converted from Latin-1. Each test that looks up or opens the Sales
// template goes through it.
const QString kSales = QString::fromLatin1(DemoSite::Sales);

// The creations driven through the Get dialogs on the demo site.
class HandlerCreationTest : public ::testing::Test {
protected:
    // Any edit of the site must be made before this call so that the load sees it. The prompts are
    // cleared after the load, so only messages from the creation are checked.
    void start(quint32 build = 0x00020077) // 4.0(2.119)
    {
        f.setVersion(0x00040000, build);
        f.installEmptyWav();
        ASSERT_TRUE(f.load());
        f.prompts.messages.clear();
    }

    // The table name gives both the table and its key column, so "CallHandler" reads
    // CallHandlerObjectID. If no row has the alias, the result is empty text, which the tests
    // catch with isEmpty().
    QString id(const QString& table, const QString& alias)
    {
        return f.site.scalar(QStringLiteral("SELECT %1ObjectID FROM %1 WHERE Alias = ?1").arg(table), {alias}).textOrEmpty();
    }

    // One line per row a handler owns, in alias order, of the columns given (Null as "-").
    QString rows(const QString& table, const QString& parentId, const QStringList& columns)
    {
        QStringList cells;
        for (const QString& c : columns)
            cells << QStringLiteral("coalesce(%1, '-')").arg(c);
        // For columns {"Action", "Extension"} each row becomes "Alias|Action|Extension", and the
        // rows are joined by char(10) in alias order, e.g. "Standard|1|4711". A handler with no
        // rows gives empty text.
        return f.site
            .scalar(QStringLiteral("SELECT group_concat(line, char(10)) FROM (SELECT Alias || '|' || %1 AS line FROM %2 "
                                   "WHERE ParentObjectID = ?1 ORDER BY Alias)")
                        .arg(cells.join(QStringLiteral(" || '|' || ")), table),
                    {parentId})
            .textOrEmpty();
    }

    // Like rows() but for the one row whose key column equals id: there is no alias cell and no
    // line join. For example, the call handler test expects "Night Desk|4711|0|0".
    QString row(const QString& table, const QString& key, const QString& id, const QStringList& columns)
    {
        QStringList cells;
        for (const QString& c : columns)
            cells << QStringLiteral("coalesce(%1, '-')").arg(c);
        return f.site
            .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1").arg(cells.join(QStringLiteral(" || '|' || ")), table, key),
                    {id})
            .textOrEmpty();
    }

    // File names only, sorted by name. A test takes a list before a creation and one after, and
    // the difference is the set of files the creation added.
    QStringList streamFiles() const { return QDir(f.site.streamFilesPath()).entryList(QDir::Files, QDir::Name); }

    // Everything a creation may touch.
    QString snapshot() const
    {
        // The tables a creation may write, followed by the stream file names. Equal snapshots mean
        // no row and no greeting or question file was left behind.
        QString text;
        for (const char* table : {"CallHandler", "MenuEntry", "MessagingRule", "ContactRule", "DTMFAccessID", "InterviewHandler",
                                  "InterviewQuestion", "NameLookupHandler"})
            text += f.site.tableText(QString::fromLatin1(table));
        return text + streamFiles().join(',');
    }

    // The NEW lines of the change log, without their time.
    QStringList newLines() const
    {
        // section(", ", 1) drops the first field, so a line ending in "NEW, , , CallHandler,
        // NightDesk, , <id>" compares without its time.
        QStringList lines;
        for (const QString& line : f.changeLogText().split(kNewLine))
            if (line.contains(QStringLiteral(", NEW, ")))
                lines << line.section(QStringLiteral(", "), 1);
        return lines;
    }

    // Get Call Handler on its create tab, the template shown being the given one.
    std::unique_ptr<frmMakeNewCallHandler> callHandlerDialog(const QString& templateAlias)
    {
        // The template id is kept in the fixture, so the value given to the dialog lives as long
        // as any dialog the test keeps.
        strTemplateObjectID = id(QStringLiteral("CallHandler"), templateAlias);
        auto dialog = std::make_unique<frmMakeNewCallHandler>(*f.state, searches, result, strTemplateObjectID);
        // The create tab is chosen before startShowing(), so the dialog starts showing on that
        // tab.
        dialog->tabs->setCurrentIndex(0);
        dialog->startShowing();
        return dialog;
    }

    // The fixture holding the site, the prompts, the application state and the clock. The helpers
    // above read and write through it.
    MainWindowFixture f;
    ScriptedDialogs searches;
    // Each creation writes bCancel and strObjectID here. Tests that create more than once reset it
    // with result = {}, so the values they check come from the latest press.
    DialogOperations::GetHandlerResult result;
    QString strTemplateObjectID;
};

// The columns a new handler must share with its template. Cells that must differ, such as the
// stream paths, the parent ids and a transfer rule's extension, are left out and checked
// separately.
const QStringList kKeyColumns = {"Action", "ConversationName", "DestinationObjectID", "DestinationObjectIDType", "Locked"};
const QStringList kGreetingColumns = {"Action",       "ConversationName", "DestinationObjectID", "DestinationObjectIDType",
                                      "IgnoreDigits", "PlayWhat",         "Reprompts",           "RepromptDelay",
                                      "TimeExpires"};
const QStringList kTransferColumns = {"PlayWhat", "RNAAction", "TimeExpires", "TransferRings", "TransferType", "SwitchID"};
const QStringList kProfileColumns = {"AdministratorObjectID",
                                     "AdministratorObjectIDType",
                                     "RecipientObjectID",
                                     "RecipientObjectIDType",
                                     "AfterMessageAction",
                                     "AfterMessageConversation",
                                     "AfterMessageObjectID",
                                     "AfterMessageObjectIDType",
                                     "MaxMsgLen",
                                     "EditMsg",
                                     "SendUrgentMsg",
                                     "ScheduleObjectName",
                                     "Language",
                                     "OneKeyDelay"};

// The parameter is the build number handed to start().
class CallHandlerVersions : public HandlerCreationTest, public ::testing::WithParamInterface<quint32> {};

TEST_P(CallHandlerVersions, ACreatedCallHandlerCopiesItsTemplateColumnByColumnAndRowByRow)
{
    // A rule that rings somewhere and one that goes straight to the greeting; a locked key.
    f.site.exec("UPDATE ContactRule SET Action = 1, Extension = '120' WHERE Alias = 'Standard' AND ParentObjectID = "
                "(SELECT CallHandlerObjectID FROM CallHandler WHERE Alias = 'salesch');"
                "UPDATE ContactRule SET Action = 1, Extension = NULL WHERE Alias = 'Off Hours' AND ParentObjectID = "
                "(SELECT CallHandlerObjectID FROM CallHandler WHERE Alias = 'salesch');"
                "UPDATE MenuEntry SET Locked = 1 WHERE Alias = '5' AND ParentObjectID = "
                "(SELECT CallHandlerObjectID FROM CallHandler WHERE Alias = 'salesch');");
    // The rule and key edits above are made before the load so that the template as loaded carries
    // them.
    start(GetParam());
    const QStringList filesBefore = streamFiles();
    auto dialog = callHandlerDialog(kSales);
    EXPECT_EQ(dialog->txtHandlerTemplateDisplayName->text(), "Sales");
    dialog->txtHandlerName->setText(QStringLiteral("Night Desk"));
    dialog->txtHandlerExtension->setText(QStringLiteral("4711"));
    // Create is pressed with the extension box never left, so every check has to run at Create.
    dialog->cmdCreateHandler->click();

    EXPECT_EQ(f.prompts.messages, QStringList());
    // The alias is the name without its space: "Night Desk" becomes "NightDesk".
    const QString newId = id(QStringLiteral("CallHandler"), QStringLiteral("NightDesk"));
    const QString templateId = id(QStringLiteral("CallHandler"), kSales);
    ASSERT_FALSE(newId.isEmpty());
    EXPECT_FALSE(result.bCancel);
    EXPECT_EQ(result.strObjectID, newId);
    // The view joins the extension, so the entered 4711 appears in the DTMFAccessID cell.
    EXPECT_EQ(row("vw_CallHandler", "CallHandlerObjectID", newId, {"TextName", "DTMFAccessID", "IsPrimary", "Undeletable"}),
              "Night Desk|4711|0|0");
    EXPECT_EQ(row("CallHandler", "CallHandlerObjectID", newId, kProfileColumns),
              row("CallHandler", "CallHandlerObjectID", templateId, kProfileColumns));
    EXPECT_EQ(rows("MenuEntry", newId, kKeyColumns), rows("MenuEntry", templateId, kKeyColumns));
    EXPECT_EQ(rows("MessagingRule", newId, kGreetingColumns), rows("MessagingRule", templateId, kGreetingColumns));
    EXPECT_EQ(rows("ContactRule", newId, kTransferColumns), rows("ContactRule", templateId, kTransferColumns));
    // A ringing rule rings the new extension; one without a number goes to the greeting.
    EXPECT_EQ(rows("ContactRule", newId, {"Action", "Extension"}), "Alternate|0|-\nOff Hours|0|-\nStandard|1|4711");

    // Six fresh silent greetings, one file each.
    const QStringList paths = rows("MessagingRule", newId, {"StreamPath"}).split('\n');
    // One path for each greeting row of the template. The count shows that no greeting was
    // skipped.
    ASSERT_EQ(paths.size(), 6);
    QStringList added = streamFiles();
    // Inside this loop, f names a file and hides the fixture member. removeOne drops one entry per
    // file name, so only the files added by the creation remain.
    for (const QString& f : filesBefore)
        added.removeOne(f);
    QStringList named;
    for (const QString& p : paths) {
        const QString alias = p.section('|', 0, 0);
        const QString file = p.section('|', 1);
        // Each greeting file is named mr_<new alias>_<rule alias>_ and ends in .wav. The rule
        // alias is the first cell of the path line.
        EXPECT_TRUE(file.startsWith(QStringLiteral("mr_NightDesk_") + alias + "_") && file.endsWith(".wav")) << file.toStdString();
        named << file;
    }
    // added keeps the name order of streamFiles(), so after this sort an equal list means exactly
    // these files were added and no others.
    named.sort();
    EXPECT_EQ(added, named);
    // The creation logs one NEW line, for the handler alone: the rows copied with it add none.
    EXPECT_EQ(newLines(), QStringList({"NEW, , , CallHandler, NightDesk, , " + newId}));
}

// The same expectations run at both builds, so the copy must give the same result on either side
// of the build that the suite's name refers to.
INSTANTIATE_TEST_SUITE_P(OnBothSidesOfTheGate, CallHandlerVersions,
                         ::testing::Values(0x00020063u, 0x00020062u)); // 4.0(2.99), 4.0(2.98)

TEST_F(HandlerCreationTest, TemplateNullsStayNullAndNoExtensionMakesNoExtensionRow)
{
    // AfterMessageObjectID is set to empty text, not Null. The expectation below shows that the
    // new handler still holds Null there.
    f.site.exec(
        "UPDATE CallHandler SET AdministratorObjectID = NULL, AdministratorObjectIDType = NULL, RecipientObjectID = NULL, "
        "RecipientObjectIDType = NULL, AfterMessageAction = NULL, AfterMessageConversation = NULL, AfterMessageObjectID = '', "
        "AfterMessageObjectIDType = NULL, MaxMsgLen = NULL, EditMsg = NULL, SendUrgentMsg = NULL, ScheduleObjectName = NULL, "
        "Language = NULL, OneKeyDelay = NULL WHERE Alias = 'salesch'");
    start();
    auto dialog = callHandlerDialog(kSales);
    dialog->txtHandlerName->setText(QStringLiteral("Bare"));
    dialog->cmdCreateHandler->click();
    const QString newId = id(QStringLiteral("CallHandler"), QStringLiteral("Bare"));
    ASSERT_FALSE(newId.isEmpty()) << f.prompts.messages.join('\n').toStdString();
    EXPECT_EQ(
        row("CallHandler", "CallHandlerObjectID", newId,
            {"AdministratorObjectID", "AdministratorObjectIDType", "RecipientObjectID", "RecipientObjectIDType",
             "AfterMessageObjectID", "AfterMessageObjectIDType", "AfterMessageConversation", "ScheduleObjectName", "Language"}),
        "-|-|-|-|-|-|-|-|-");
    // With no extension entered, no DTMFAccessID row points at the new handler.
    EXPECT_EQ(f.site.scalar("SELECT count(*) FROM DTMFAccessID WHERE ParentObjectID = ?1", {newId}).toInt32(), 0);
}

TEST_F(HandlerCreationTest, AStopInTheMiddleLeavesDatabaseFilesAndLogAsTheyWere)
{
    // The template has a greeting the new handler lacks: the rules copy stops at it, after the
    // transfer rules, the keys and the first greeting files are done.
    f.site.exec("INSERT INTO MessagingRule (ParentObjectID, Alias, Action) "
                "SELECT CallHandlerObjectID, 'Zholiday', 4 FROM CallHandler WHERE Alias = 'salesch'");
    start();
    // Both the snapshot and the log are taken after the load and the extra greeting, so only what
    // the creation did would show up as a difference.
    const QString before = snapshot();
    const QString logBefore = f.changeLogText();
    auto dialog = callHandlerDialog(kSales);
    dialog->txtHandlerName->setText(QStringLiteral("Half Made"));
    dialog->cmdCreateHandler->click();

    EXPECT_EQ(f.prompts.messages, QStringList({"error in cmbCreatCallHandler - target messaging rules missing alias=Zholiday"}));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(f.changeLogText(), logBefore);
    EXPECT_TRUE(result.bCancel);
    // The dialog stays open and is not accepted, so the same dialog can be pressed again below.
    EXPECT_NE(dialog->result(), QDialog::Accepted);

    // A database failure on the way is undone the same way; the retry then gets the plain alias.
    f.site.exec("DELETE FROM MessagingRule WHERE Alias = 'Zholiday';"
                "CREATE TRIGGER failing BEFORE UPDATE OF StreamPath ON MessagingRule WHEN NEW.StreamPath LIKE 'mr_HalfMade_Error%' "
                "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END;");
    // This snapshot is retaken after the Zholiday row is removed, so the removal is not counted
    // against the second press.
    const QString beforeSecond = snapshot();
    f.prompts.messages.clear();
    dialog->cmdCreateHandler->click();
    EXPECT_EQ(f.prompts.messages, QStringList({"error in cmdCreateHandler_Click:disk trouble"}));
    EXPECT_EQ(snapshot(), beforeSecond);

    f.site.exec("DROP TRIGGER failing");
    f.prompts.messages.clear();
    dialog->cmdCreateHandler->click();
    EXPECT_EQ(f.prompts.messages, QStringList());
    // The failed presses took nothing that lasted: the alias HalfMade is free again, and exactly
    // one HalfMade handler exists after the third press.
    EXPECT_FALSE(id(QStringLiteral("CallHandler"), QStringLiteral("HalfMade")).isEmpty());
    EXPECT_EQ(f.site.scalar("SELECT count(*) FROM CallHandler WHERE Alias LIKE 'HalfMade%'").toInt32(), 1);
}

TEST_F(HandlerCreationTest, BadNamesAndExtensionsAreRefusedBeforeAnythingIsWritten)
{
    start();
    const QString before = snapshot();
    struct Case {
        const char* name;
        const char* extension;
        QStringList messages;
    };
    // The handler named is the Sales one, which holds extension 120 on the demo site.
    const QString inUse = QStringLiteral("That extension is in use by the following objects:\r\n"
                                         "    Call Handler with alias=salesch and a display name=Sales\r\n");
    // A name made only of spaces and quotes counts as no name. A minus sign gets its own message,
    // apart from the digits-only check.
    const std::vector<Case> cases = {
        {"", "", {"You must enter a name for the new call handler!"}},
        {" ' '' ", "", {"You must enter a name for the new call handler!"}},
        {"Lobby", "12a", {"Only numbers are allowed for the extension number"}},
        {"Lobby", "1 2", {"Only numbers are allowed for the extension number"}},
        {"Lobby", "-5", {"Extensions must be positive numbers only"}},
        {"Lobby", "120", {inUse}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string("/") + c.extension);
        // A fresh dialog per case, so no case sees the boxes or state left by the one before.
        auto dialog = callHandlerDialog(kSales);
        dialog->txtHandlerName->setText(QString::fromUtf8(c.name));
        dialog->txtHandlerExtension->setText(QString::fromUtf8(c.extension));
        f.prompts.messages.clear();
        // Create is pressed without the extension box ever being left.
        dialog->cmdCreateHandler->click();
        EXPECT_EQ(f.prompts.messages, c.messages);
        EXPECT_TRUE(result.bCancel);
    }
    auto dialog = callHandlerDialog(kSales);
    // An id that is not a braced one is refused as no template at all. "{GONE}" below has the form
    // of an id but matches no handler.
    dialog->txtHandlerTemplateObjectID->setText(QStringLiteral("x"));
    f.prompts.messages.clear();
    dialog->cmdCreateHandler->click();
    EXPECT_EQ(f.prompts.messages, QStringList({"No handler selected for template!"}));
    dialog->txtHandlerTemplateObjectID->setText(QStringLiteral("{GONE}"));
    // A valid name is entered so that the template check is the one that fails.
    dialog->txtHandlerName->setText(QStringLiteral("Lobby"));
    f.prompts.messages.clear();
    dialog->cmdCreateHandler->click();
    EXPECT_EQ(f.prompts.messages,
              QStringList({"Error in cmdCreateHandler - the user selected CallHandler template could not be found:{GONE}"}));
    // Nothing was written by any case: every message came before the first write.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(HandlerCreationTest, AnExtensionGivenOutElsewhereWhileTheDialogIsOpenIsRefusedAtCreate)
{
    start();
    const QString inUse = QStringLiteral("That extension is in use by the following objects:\r\n"
                                         "    Call Handler with alias=salesch and a display name=Sales\r\n");
    struct Case {
        const char* kind;
        std::function<std::unique_ptr<GetHandlerDialog>()> open;
    };
    const std::vector<Case> cases = {
        {"call handler", [&]() -> std::unique_ptr<GetHandlerDialog> { return callHandlerDialog(kSales); }},
        {"interview handler", [&] { return std::make_unique<frmMakeNewInterviewer>(*f.state, searches, result); }},
        {"directory handler", [&] { return std::make_unique<frmMakeNewDirectoryHandler>(*f.state, searches, result); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // This puts 4711 back on the Sales handler's 120, which the previous case moved. Each case
        // then starts with 4711 free, and the requery lets the new dialog see that.
        f.site.exec("UPDATE DTMFAccessID SET DTMFAccessID = '120' WHERE DTMFAccessID = '4711'");
        f.state->cache.RequeryAllRecordsets();
        std::unique_ptr<GetHandlerDialog> dialog = c.open();
        dialog->tabs->setCurrentIndex(0);
        dialog->startShowing();
        // The window must be shown and active for the focus changes below to reach the extension
        // box as a user's would.
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        dialog->txtHandlerName->setText(QStringLiteral("Night Desk"));
        dialog->txtHandlerExtension->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(dialog->txtHandlerExtension, QStringLiteral("4711"));
        // Leaving the box runs the dialog's check while 4711 is still free, so no message comes
        // yet.
        dialog->txtHandlerName->setFocus(Qt::TabFocusReason); // the box is left: 4711 is free
        f.prompts.messages.clear();
        ASSERT_EQ(dialog->txtHandlerExtension->text(), "4711");

        // Another program gives 4711 to the Sales handler meanwhile.
        f.site.exec("UPDATE DTMFAccessID SET DTMFAccessID = '4711' WHERE DTMFAccessID = '120'");
        const QString before = snapshot();
        const QString logBefore = f.changeLogText();
        dialog->cmdCreateHandler->click();
        EXPECT_EQ(f.prompts.messages, QStringList{inUse});
        EXPECT_EQ(snapshot(), before) << "no row, no greeting or question file";
        EXPECT_EQ(f.changeLogText(), logBefore);
        EXPECT_TRUE(result.bCancel);
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        // Only the Sales handler's row holds 4711: the dialog added no second one.
        EXPECT_EQ(f.site.scalar("SELECT count(*) FROM DTMFAccessID WHERE DTMFAccessID = '4711'").toInt32(), 1);
    }
}

TEST_F(HandlerCreationTest, ATakenAliasGetsANumberAndTheNameLosesOnlyItsQuotes)
{
    start();
    auto dialog = callHandlerDialog(kSales);
    // The quote is dropped from the name and the spaces kept, so the alias collides with the Sales
    // alias. Matching is case-insensitive, and the new alias gets a suffix of one to five
    // characters.
    dialog->txtHandlerName->setText(QStringLiteral(" Sales'ch "));
    dialog->cmdCreateHandler->click();
    ASSERT_FALSE(result.bCancel) << f.prompts.messages.join('\n').toStdString();
    const QString alias =
        f.site.scalar("SELECT Alias FROM CallHandler WHERE CallHandlerObjectID = ?1", {result.strObjectID}).toText();
    EXPECT_TRUE(alias.startsWith(kSales, Qt::CaseInsensitive) && alias.size() > kSales.size() && alias.size() <= kSales.size() + 5)
        << alias.toStdString();
    EXPECT_EQ(f.site.scalar("SELECT TextName FROM CallHandler WHERE CallHandlerObjectID = ?1", {result.strObjectID}).toText(),
              " Salesch ");
}

// The two whole-number settings take the integer part of the template's value; a value no
// whole number parameter can hold is refused, and nothing is made.
TEST_F(HandlerCreationTest, TemplateFlagsTakeTheirIntegerPartAndAnOutOfRangeOneIsRefused)
{
    f.site.exec("UPDATE CallHandler SET EditMsg = 1.9, SendUrgentMsg = 2.7 WHERE Alias = 'salesch'");
    start();
    auto dialog = callHandlerDialog(kSales);
    dialog->txtHandlerName->setText(QStringLiteral("Fractions"));
    dialog->cmdCreateHandler->click();
    ASSERT_FALSE(result.bCancel) << f.prompts.messages.join('\n').toStdString();
    // typeof shows the values are stored as integers. 1.9 and 2.7 become 1 and 2, cut toward zero,
    // not rounded.
    EXPECT_EQ(row("CallHandler", "CallHandlerObjectID", result.strObjectID, {"typeof(EditMsg)", "EditMsg", "SendUrgentMsg"}),
              "integer|1|2");

    // 1e12 and -3e9 lie outside a 32-bit integer. 9e999 is read by SQLite as infinity.
    for (const char* update : {"EditMsg = 1e12", "SendUrgentMsg = -3e9", "EditMsg = 9e999"}) {
        SCOPED_TRACE(update);
        // Both flags are reset to values that fit before the one value that does not is set, so
        // each case fails on a single value.
        f.site.exec(QStringLiteral("UPDATE CallHandler SET EditMsg = 1, SendUrgentMsg = 0, %1 WHERE Alias = 'salesch'")
                        .arg(QLatin1String(update)));
        const QString before = snapshot();
        const QString logBefore = f.changeLogText();
        f.prompts.messages.clear();
        result = {};
        // The earlier dialog is replaced and destroyed. The new one reads the template as it is
        // after the update.
        dialog = callHandlerDialog(kSales);
        dialog->txtHandlerName->setText(QStringLiteral("Too Big"));
        dialog->cmdCreateHandler->click();
        EXPECT_EQ(f.prompts.messages, QStringList({"error in cmdCreateHandler_Click:Overflow"}));
        EXPECT_TRUE(result.bCancel);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(f.changeLogText(), logBefore);
    }
}

TEST_F(HandlerCreationTest, AnInterviewHandlerTakesItsTemplatesLinksAndItsFirstQuestion)
{
    f.site.exec("UPDATE InterviewHandler SET RecipientObjectID = NULL, RecipientObjectIDType = NULL, AfterMessageObjectID = '' "
                "WHERE Undeletable = 1");
    start();
    const QStringList filesBefore = streamFiles();
    frmMakeNewInterviewer dialog(*f.state, searches, result);
    // The dialog picks its own template, and the check below shows that it is the undeletable one.
    ASSERT_TRUE(dialog.canShow());
    dialog.tabs->setCurrentIndex(0);
    dialog.startShowing();
    const QString templateId = dialog.txtHandlerTemplateObjectID->text();
    EXPECT_EQ(f.site.scalar("SELECT Undeletable FROM InterviewHandler WHERE InterviewHandlerObjectID = ?1", {templateId}).toInt32(),
              1);
    // The quote is dropped from the alias, GuestsSurvey, but kept in TextName, as the view read
    // below shows.
    dialog.txtHandlerName->setText(QStringLiteral("Guest's Survey"));
    dialog.cmdCreateHandler->click();

    EXPECT_EQ(f.prompts.messages, QStringList());
    ASSERT_FALSE(result.bCancel);
    const QString newId = result.strObjectID;
    const QStringList copied = {"AdministratorObjectID", "AdministratorObjectIDType", "RecipientObjectID",
                                "RecipientObjectIDType", "AfterMessageAction",        "AfterMessageConversation",
                                "AfterMessageObjectID",  "AfterMessageObjectIDType",  "LocationObjectID"};
    EXPECT_EQ(row("InterviewHandler", "InterviewHandlerObjectID", newId, copied),
              row("InterviewHandler", "InterviewHandlerObjectID", templateId, copied).replace("||", "|-|"));
    EXPECT_EQ(row("vw_InterviewHandler", "InterviewHandlerObjectID", newId, {"Alias", "TextName", "DTMFAccessID", "Undeletable"}),
              "GuestsSurvey|Guest's Survey|-|0");
    EXPECT_EQ(row("InterviewHandler", "InterviewHandlerObjectID", newId, {"RecipientObjectID", "AfterMessageObjectID"}), "-|-");
    const QString question = rows("InterviewQuestion", newId, {"StreamText", "MaxMsgLength", "ParentObjectIDType", "ParentAlias"});
    // The cells are the alias, the stream text, the length, the parent type and the parent alias:
    // one question, copied from no template row.
    EXPECT_EQ(question, "1|Question Text|30|5|GuestsSurvey");
    const QString file = f.site.scalar("SELECT StreamPath FROM InterviewQuestion WHERE ParentObjectID = ?1", {newId}).toText();
    EXPECT_TRUE(file.startsWith("iq_GuestsSurvey_1_") && file.endsWith(".wav")) << file.toStdString();
    // The question's recording is the only file added: one file more than before.
    EXPECT_EQ(streamFiles().size(), filesBefore.size() + 1);
    EXPECT_TRUE(QFile::exists(f.site.streamFilesPath() + file));
    // After the creation, the cache's interview handler recordset is on the new handler.
    EXPECT_EQ(f.state->cache.rsInterviewHandler.field("InterviewHandlerObjectID").toText(), newId);
    // The handler, then its question, as every question save logs one.
    QStringList logged = f.changeLogText().split(kNewLine);
    // Lines written before the first NEW line, such as those of the load, are dropped. removeAll
    // then drops the empty piece left by the last CR LF.
    logged.erase(logged.begin(),
                 std::find_if(logged.begin(), logged.end(), [](const QString& l) { return l.contains(", NEW, "); }));
    logged.removeAll(QString());
    auto questionLine = [&](const char* column, const QString& value) {
        return ChangeLogLine(f.clock.now(), "UPDATE", "InterviewQuestion", "1", "InterviewHandler", "GuestsSurvey", column, value);
    };
    EXPECT_EQ(logged, QStringList({ChangeLogLine(f.clock.now(), "NEW", "InterviewHandler", "GuestsSurvey", std::nullopt,
                                                 std::nullopt, std::nullopt, newId),
                                   questionLine("Alias", "1"), questionLine("StreamPath", file),
                                   questionLine("StreamText", "Question Text"), questionLine("MaxMsgLength", " 30")}));
}

TEST_F(HandlerCreationTest, AFailedInterviewHandlerCreationLeavesNothing)
{
    // The handler row is written before its question, so this check shows that the handler's row
    // is undone when the question's insert fails.
    f.site.exec("CREATE TRIGGER failing BEFORE INSERT ON InterviewQuestion BEGIN SELECT RAISE(ABORT, 'no room'); END;");
    start();
    const QString before = snapshot();
    frmMakeNewInterviewer dialog(*f.state, searches, result);
    dialog.tabs->setCurrentIndex(0);
    dialog.txtHandlerName->setText(QStringLiteral("Survey"));
    dialog.txtHandlerExtension->setText(QStringLiteral("4712"));
    dialog.cmdCreateHandler->click();
    EXPECT_EQ(f.prompts.messages, QStringList({"error in cmdCreateHandler_Click:no room"}));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(newLines(), QStringList());
    EXPECT_TRUE(result.bCancel);
}

// A write of the creation that a trigger of another program ignores ends it like any failure:
// nothing of it stays and nothing is logged.
TEST_F(HandlerCreationTest, ACreationWhoseWriteATriggerIgnoredLeavesNothing)
{
    const QString rowChanged = "Row cannot be located for updating. Some values may have been changed since it was last read.";
    enum Kind { CallHandler, Interviewer, Directory };
    const struct {
        const char* what;
        const char* trigger;
        Kind kind;
        QString message;
        // Where no extension is given, the extension row is not written at all, so only the
        // handler's own insert can be ignored.
        const char* extension = "4712";
    } cases[] = {
        {"a call handler's greetings", "BEFORE UPDATE ON MessagingRule", CallHandler,
         "error in cmdCreateHandler_Click:" + rowChanged},
        {"a call handler's own row", "BEFORE UPDATE OF AfterMessageObjectID ON CallHandler", CallHandler,
         "error in cmdCreateHandler_Click:" + rowChanged},
        {"an interview handler without an extension", "BEFORE INSERT ON InterviewHandler", Interviewer,
         "Error in cmdCreateHandler - could not find newly created alias=Survey", ""}, // the view writes the handler's row alone
        {"its first question", "BEFORE INSERT ON InterviewQuestion", Interviewer, "error in cmdCreateHandler_Click:" + rowChanged},
        // The procedures and the view write the extension's row unseen by any change count.
        {"a call handler's extension", "BEFORE INSERT ON DTMFAccessID", CallHandler,
         "error in cmdCreateHandler_Click:" + rowChanged},
        {"an interview handler's extension", "BEFORE INSERT ON DTMFAccessID", Interviewer,
         "error in cmdCreateHandler_Click:" + rowChanged},
        {"a directory handler's extension", "BEFORE INSERT ON DTMFAccessID", Directory,
         "error in cmdCreateHandler_Click:" + rowChanged},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // RAISE(IGNORE) skips the write without any error. The creation can only notice it through
        // a count of changed rows, and the expected messages show that it does.
        f.site.exec(QString("CREATE TRIGGER Swallow %1 BEGIN SELECT RAISE(IGNORE); END").arg(c.trigger));
        const QString before = snapshot();
        f.prompts.messages.clear();
        result = {};
        // Each dialog lives only within its branch and is destroyed before the checks.
        if (c.kind == Interviewer) {
            frmMakeNewInterviewer dialog(*f.state, searches, result);
            dialog.tabs->setCurrentIndex(0);
            dialog.txtHandlerName->setText(QStringLiteral("Survey"));
            dialog.txtHandlerExtension->setText(c.extension);
            dialog.cmdCreateHandler->click();
        } else if (c.kind == Directory) {
            frmMakeNewDirectoryHandler dialog(*f.state, searches, result);
            dialog.tabs->setCurrentIndex(0);
            dialog.txtHandlerName->setText(QStringLiteral("Staff"));
            dialog.txtHandlerExtension->setText(c.extension);
            dialog.cmdCreateHandler->click();
        } else {
            auto dialog = callHandlerDialog(kSales);
            dialog->txtHandlerName->setText(QStringLiteral("Night Desk"));
            dialog->txtHandlerExtension->setText(c.extension);
            dialog->cmdCreateHandler->click();
        }
        // The trigger is dropped right after the press, so each case runs under its own trigger
        // only.
        f.site.exec("DROP TRIGGER Swallow");
        EXPECT_EQ(f.prompts.messages, QStringList{c.message});
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(newLines(), QStringList());
        EXPECT_TRUE(result.bCancel);
    }
}

TEST_F(HandlerCreationTest, ADirectoryHandlerTakesTheOldestOnesSettingsWithItsMainExitEverywhere)
{
    // The template gets exits that differ from its main exit, and Null language and menu style.
    // The checks below show which of these values are copied.
    f.site.exec("UPDATE NameLookupHandler SET NoInputAction = 4, NoInputObjectID = NULL, Language = NULL, MenuStyle = NULL "
                "WHERE Alias = 'companydirectory'");
    start();
    frmMakeNewDirectoryHandler dialog(*f.state, searches, result);
    // Either the create button is hidden or the dialog is not on the second tab when it opens.
    EXPECT_FALSE(dialog.cmdCreateHandler->isVisible() && dialog.tabs->currentIndex() == 1);
    dialog.tabs->setCurrentIndex(0);
    // The quotes are dropped from the name: TextName becomes "Staff List", and the alias and UID
    // become StaffList.
    dialog.txtHandlerName->setText(QStringLiteral("Staff 'List'"));
    dialog.txtHandlerExtension->setText(QStringLiteral("4713"));
    dialog.cmdCreateHandler->click();

    EXPECT_EQ(f.prompts.messages, QStringList());
    ASSERT_FALSE(result.bCancel);
    const QString newId = result.strObjectID;
    const QString templateId = id("NameLookupHandler", QString::fromLatin1(DemoSite::Directory));
    const QStringList settings = {"ApplicationObjectID",
                                  "SearchScope",
                                  "SearchScopeObjectID",
                                  "StartDialDelay",
                                  "EndDialDelay",
                                  "MaxMatches",
                                  "Tries",
                                  "SayExtension",
                                  "SearchByFirstName",
                                  "UseStarToExit",
                                  "LocationObjectID",
                                  "AdministratorObjectID",
                                  "AdministratorObjectIDType",
                                  "Language"};
    // The settings are equal to the template's, including the Null language.
    EXPECT_EQ(row("NameLookupHandler", "NameLookupHandlerObjectID", newId, settings),
              row("NameLookupHandler", "NameLookupHandlerObjectID", templateId, settings));
    EXPECT_EQ(row("vw_NameLookupHandler", "NameLookupHandlerObjectID", newId,
                  {"Alias", "TextName", "UID", "DTMFAccessID", "MenuStyle", "Undeletable"}),
              "StaffList|Staff List|StaffList|4713|0|0");
    const QString exit = row("NameLookupHandler", "NameLookupHandlerObjectID", templateId,
                             {"ExitAction", "ExitConversation", "ExitObjectID", "ExitObjectIDType"});
    // All four exits equal the template's main exit, so the template's own no-input exit, with
    // action 4, is not copied.
    for (const char* prefix : {"Exit", "NoInput", "NoSelection", "Zero"}) {
        const QString p = QString::fromLatin1(prefix);
        EXPECT_EQ(row("NameLookupHandler", "NameLookupHandlerObjectID", newId,
                      {p + "Action", p + "Conversation", p + "ObjectID", p + "ObjectIDType"}),
                  exit)
            << prefix;
    }
    EXPECT_EQ(f.state->cache.rsNameLookupHandler.field("NameLookupHandlerObjectID").toText(), newId);
    // The creation logs one NEW line, of kind DirectoryHandler.
    EXPECT_EQ(newLines(), QStringList({"NEW, , , DirectoryHandler, StaffList, , " + newId}));
}

TEST_F(HandlerCreationTest, WithoutAnyDirectoryHandlerThereIsNoTemplate)
{
    // The extension rows of parent type 6 go first, then every directory handler, so no template
    // exists.
    f.site.exec("DELETE FROM DTMFAccessID WHERE ParentObjectIDType = 6; DELETE FROM NameLookupHandler;");
    start();
    const QString before = snapshot();
    frmMakeNewDirectoryHandler dialog(*f.state, searches, result);
    dialog.txtHandlerName->setText(QStringLiteral("Staff"));
    dialog.cmdCreateHandler->click();
    EXPECT_EQ(f.prompts.messages, QStringList({"There is no directory handler to copy the settings of the new one from."}));
    // The refusal came before any write.
    EXPECT_EQ(snapshot(), before);
}

} // namespace
