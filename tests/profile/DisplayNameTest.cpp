/*
 * Tests display-name editing in the profile pane for call handlers, directory handlers and
 * interview handlers, through a ProfileFixture started before each test. Each edit types into a
 * box and moves the focus to another control, which triggers validation. The test then compares
 * the prompts, the box, the stored column, and the update log lines written since a count taken
 * just before. Other tests change the site directly, as another program would, by renaming,
 * deleting or adding a trigger. They check how the conflict is reported, what the box, the tree
 * rows and the object list then show, and that nothing is logged.
 */
#include "profile/ProfileFixture.h"
#include "tree/CallFlowTree.h"
#include "tree/TreeRowModel.h"
#include "widgets/BoundGrid.h"
#include "widgets/OutlineGrid.h"

namespace {

// The rule message is compared whole against the single prompt a refused name gives.
const QString kNameRule = "The display name cannot be empty and can contain only letters, numbers, spaces, dashes and commas";
// Conflict prompts carry this text after an "Error in <box>_Validate: " prefix.
const QString kRowChanged = "Row cannot be located for updating. Some values may have been changed since it was last read.";

// One editable name: the object's table and alias, the box typed into, and the control the focus
// moves to afterwards.
struct Editor {
    const char* table;
    const char* alias;
    const char* box;
    const char* elsewhere;
};

class DisplayNameTest : public ::testing::Test, public ProfileFixture {
protected:
    void SetUp() override { startProfile(); }

    // The display-name column of the object list's entry with that alias.
    QString listedName(const QString& alias)
    {
        // Column 1 of the list holds the alias and column 2 the display name. The sentinel makes a
        // missing entry fail any comparison with a real name.
        auto* list = control<BoundGrid>("gridObjects");
        for (int r = 0; r < list->rows().rowCount(); ++r)
            if (list->rows().cell(r, 1).textOrEmpty() == alias)
                return list->rows().cell(r, 2).textOrEmpty();
        return "(not listed)";
    }

    // Another program renames the object "Theirs", and a search reads it unless told otherwise.
    void renameElsewhere(const Editor& e, bool searched = true)
    {
        // The update goes straight to the site. The optional subscriber search, then cancelled,
        // makes the program read the rows again, and the prompts are cleared so that later checks
        // see only the edit's messages.
        f.site.execute(QString("UPDATE %1 SET TextName = 'Theirs' WHERE Alias = ?").arg(e.table), {e.alias});
        if (searched)
            f.searchSubscribersAndCancel();
        f.prompts.messages.clear();
    }
};

// The editors of objects the object list shows, each with its kind in the list.
const struct {
    // listedKind is the index chosen in the object list's kind box to list this editor's objects.
    Editor editor;
    int listedKind;
} kListedEditors[] = {
    {{"CallHandler", "salesch", "txtHandlerProfileDisplayName", "txtHandlerProfileAlias"}, 0},
    {{"NameLookupHandler", "companydirectory", "txtDirectoryHandlerDisplayName", "txtDirectoryHandlerAlias"}, 3},
    {{"InterviewHandler", "customerfeedback", "txtInterviewerDisplayName", "txtInterviewerAlias"}, 2},
};

TEST_F(DisplayNameTest, EachEditorStoresAValidNameTrimmedAndRefusesEveryOtherWithTheStoredNameBack)
{
    struct Case {
        QString typed;
        QString stored; // empty: refused
    };
    // Valid names are trimmed and cut to the box's 40 characters, so 41 'a' are stored as 40.
    // Empty or blank names and ones with apostrophes, quotes, line breaks, '&', '.' or a non-ASCII
    // letter are refused.
    const QList<Case> cases = {
        {"Front Desk", "Front Desk"},
        {"  Sales, East-2  ", "Sales, East-2"},
        {QString(41, 'a'), QString(40, 'a')}, // the box takes 40
        {QString(200, 'b'), QString(40, 'b')},
        {"", ""},
        {"    ", ""},
        {"O'Brien", ""},
        {"Say \"hi\"", ""},
        {"Line\nbreak", ""},
        {"Sales & Co.", ""},
        {QString::fromUtf8("Caf\u00e9"), ""},
    };
    const Editor editors[] = {
        {"CallHandler", "salesch", "txtHandlerProfileDisplayName", "txtHandlerProfileAlias"},
        {"NameLookupHandler", "companydirectory", "txtDirectoryHandlerDisplayName", "txtDirectoryHandlerAlias"},
        {"InterviewHandler", "customerfeedback", "txtInterviewerDisplayName", "txtInterviewerAlias"},
    };
    // Each editor is shown once, and all the cases run against it in turn.
    for (const Editor& e : editors) {
        SCOPED_TRACE(e.table);
        const QString table = e.table;
        if (table == "CallHandler")
            showHandler(e.alias);
        else if (table == "NameLookupHandler")
            showDirectory(e.alias);
        else
            showInterviewer(e.alias);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            const QString before = aliasColumn(table, e.alias, "TextName").toText();
            f.prompts.messages.clear();
            // The count taken before the edit lets linesSince return only the log lines this edit
            // wrote.
            const int lines = updateLines().size();
            edit(e.box, c.typed, e.elsewhere);
            // A refusal gives one prompt, puts the earlier name back in the box, leaves the stored
            // name unchanged and logs nothing.
            if (c.stored.isEmpty()) {
                EXPECT_EQ(f.prompts.messages, QStringList{kNameRule});
                EXPECT_EQ(shown(e.box), before);
                EXPECT_EQ(aliasColumn(table, e.alias, "TextName").toText(), before);
                EXPECT_EQ(linesSince(lines), QStringList());
            } else {
                EXPECT_EQ(f.prompts.messages, QStringList());
                EXPECT_EQ(shown(e.box), c.stored);
                EXPECT_EQ(aliasColumn(table, e.alias, "TextName").toText(), c.stored);
                EXPECT_EQ(linesSince(lines), QStringList{line(table, e.alias, "TextName", c.stored)});
            }
            // The focus must reach the other control whether or not the name was accepted.
            EXPECT_TRUE(control(e.elsewhere)->hasFocus()) << "the focus moves on";
        }
    }
}

TEST_F(DisplayNameTest, AnUnchangedNameIsWrittenAgainExceptAnInterviewHandlersWhichAlsoIgnoresLetterCase)
{
    showHandler("salesch");
    int lines = updateLines().size();
    // Leaving the call-handler box twice without typing writes and logs the same name twice.
    leaveField("txtHandlerProfileDisplayName", "txtHandlerProfileAlias");
    leaveField("txtHandlerProfileDisplayName", "txtHandlerProfileAlias");
    EXPECT_EQ(linesSince(lines), QStringList(2, line("CallHandler", "salesch", "TextName", "Sales")));

    showInterviewer("customerfeedback");
    const QString stored = aliasColumn("InterviewHandler", "customerfeedback", "TextName").toText();
    lines = updateLines().size();
    leaveField("txtInterviewerDisplayName", "txtInterviewerAlias");
    // For an interview handler, leaving the box unchanged writes nothing, and neither does a name
    // that differs only in letter case. The box keeps the upper-case text.
    edit("txtInterviewerDisplayName", stored.toUpper(), "txtInterviewerAlias");
    EXPECT_EQ(linesSince(lines), QStringList());
    EXPECT_EQ(aliasColumn("InterviewHandler", "customerfeedback", "TextName").toText(), stored);
    EXPECT_EQ(shown("txtInterviewerDisplayName"), stored.toUpper()) << "the box keeps what was typed";
    EXPECT_TRUE(f.prompts.messages.isEmpty());
}

TEST_F(DisplayNameTest, TreeRowsAndTheObjectListFollowButTheInterviewHandlersListEntryWaits)
{
    const QString sales = handlerId("salesch");
    ASSERT_FALSE(treeRowsOf(sales).isEmpty());
    showHandler("salesch");
    edit("txtHandlerProfileDisplayName", "Sales East", "txtHandlerProfileAlias");
    // Every tree row of the handler shows the new name with its extension.
    for (const QString& text : treeRowsOf(sales))
        EXPECT_TRUE(text.contains("Sales East - Ext:120")) << text.toStdString();
    control<QComboBox>("cmbShowObjectType")->setCurrentIndex(0);
    EXPECT_EQ(listedName("salesch"), "Sales East");

    const QString feedback = interviewerId("customerfeedback");
    control<QComboBox>("cmbShowObjectType")->setCurrentIndex(2);
    const QString listedBefore = listedName("customerfeedback");
    showInterviewer("customerfeedback");
    edit("txtInterviewerDisplayName", "Survey", "txtInterviewerAlias");
    ASSERT_FALSE(treeRowsOf(feedback).isEmpty());
    for (const QString& text : treeRowsOf(feedback))
        EXPECT_TRUE(text.endsWith("Survey - Ext:300")) << text.toStdString();
    // Kind 2 lists interview handlers, and their list entry keeps the old name after the rename.
    EXPECT_EQ(listedName("customerfeedback"), listedBefore);
}

// The interview handler on the tree's current row is not the one the object list put in the
// pane: the rename reaches the listed one, its rows are redrawn, and it stays the one edited.
TEST_F(DisplayNameTest, AnObjectPickedFromTheObjectListIsRenamedRedrawnAndStaysTheEditedOne)
{
    const QString feedback = interviewerId("customerfeedback");
    const QString templateId = interviewerId("interviewtemplate");
    OutlineGrid& grid = f.treeGrid();
    // The last tree row whose object id matches, ignoring case, is taken.
    int feedbackRow = -1;
    for (int r = 0; r < grid.rowCount(); ++r)
        if (grid.cellText(r, TreeColumn::ObjectID).compare(feedback, Qt::CaseInsensitive) == 0)
            feedbackRow = r;
    ASSERT_GE(feedbackRow, 0);
    grid.setRow(feedbackRow);
    QApplication::processEvents();
    // Both in the tree, so a redraw through the wrong row would show.
    exec("UPDATE MenuEntry SET Action = 2, ConversationName = 'CHInterview', DestinationObjectID = ?, "
         "DestinationObjectIDType = 5 WHERE ParentObjectID = $H AND Alias = '7'",
         DemoSite::OpeningGreeting, {templateId});
    // Clearing the grid, requerying every recordset and rebuilding from the root makes the new
    // menu link appear as tree rows.
    grid.setRowCount(0);
    f.state->cache.RequeryAllRecordsets();
    f.tree().AddNewNode(f.tree().TreeRootObjectID(), f.tree().TreeRootNodeType());
    for (int r = 0; r < grid.rowCount(); ++r)
        if (grid.cellText(r, TreeColumn::ObjectID).compare(feedback, Qt::CaseInsensitive) == 0)
            grid.setRow(r);
    QApplication::processEvents();
    ASSERT_EQ(grid.cellText(grid.row(), TreeColumn::ObjectID), feedback);

    // Picking the template from the object list puts it in the pane while the tree's current row
    // is still on the feedback handler.
    control<QTabWidget>("TabTreeGrid")->setCurrentIndex(1);
    control<QComboBox>("cmbShowObjectType")->setCurrentIndex(2);
    auto* list = control<BoundGrid>("gridObjects");
    for (int r = 0; r < list->rows().rowCount(); ++r)
        if (list->rows().cell(r, 1).textOrEmpty() == "interviewtemplate")
            list->setCurrentDataRow(r);
    QApplication::processEvents();
    ASSERT_EQ(pane->ShownInterviewHandlerID(), templateId);
    control<QTabWidget>("tabInterviewerInfo")->setCurrentIndex(0);
    QApplication::processEvents();

    const QString feedbackName = aliasColumn("InterviewHandler", "customerfeedback", "TextName").toText();
    // Only the template is renamed, its tree rows are redrawn, and the interview-handler recordset
    // is left on the template.
    edit("txtInterviewerDisplayName", "Template Two", "txtInterviewerAlias");
    EXPECT_EQ(aliasColumn("InterviewHandler", "interviewtemplate", "TextName").toText(), "Template Two");
    EXPECT_EQ(aliasColumn("InterviewHandler", "customerfeedback", "TextName").toText(), feedbackName);
    ASSERT_FALSE(treeRowsOf(templateId).isEmpty());
    for (const QString& text : treeRowsOf(templateId))
        EXPECT_TRUE(text.contains("Template Two - Ext:")) << text.toStdString();
    EXPECT_EQ(f.state->cache.rsInterviewHandler.field("InterviewHandlerObjectID").toText(), templateId);

    // The next edit in the pane reaches the same object.
    edit("txtInterviewerExtension", "355", "txtInterviewerAlias");
    // The extension edit must change the template's rows while the feedback handler keeps
    // extension 300.
    EXPECT_EQ(extensionRows(templateId), "355:1:5");
    EXPECT_EQ(extensionRows(feedback), "300:1:5");
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

TEST_F(DisplayNameTest, ANameChangedElsewhereSinceTheLoadIsReportedOnceShownAsStoredAndNotLogged)
{
    showDirectory("companydirectory");
    // The change is made without a search, so the program still holds the name it loaded.
    f.site.exec("UPDATE NameLookupHandler SET TextName = 'Staff Finder' WHERE Alias = 'companydirectory'");
    const int lines = updateLines().size();
    edit("txtDirectoryHandlerDisplayName", "People", "txtDirectoryHandlerAlias");
    // The write is refused with the conflict prompt, and the box is set to the name another
    // program stored.
    EXPECT_EQ(f.prompts.messages, QStringList{"Error in txtDirectoryHandlerDisplayName_Validate: " + kRowChanged});
    EXPECT_EQ(aliasColumn("NameLookupHandler", "companydirectory", "TextName").toText(), "Staff Finder");
    EXPECT_EQ(shown("txtDirectoryHandlerDisplayName"), "Staff Finder");
    EXPECT_EQ(linesSince(lines), QStringList());
}

// Another program deleted the object since the page showed it: the write is refused with one
// message that names the object as the page showed it and says so, nothing is logged, and the
// tree built anew shows an object that exists. The same for the profile's other editors that
// write the object's own row, and the same whether or not a search read the rows again meanwhile
// (the rows held then no longer have the object).
class DeletedObjectEditTest : public DisplayNameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DeletedObjectEditTest, GivesOneMessageAndShowsAnObjectThatExists)
{
    const bool readAgain = GetParam();
    // The fourth case edits a field on the call handler's Messages tab rather than a name, to show
    // that other editors writing the object's row behave the same way.
    const struct {
        Editor editor;
        int listedKind;
        const char* name;
        const char* tab; // of tabHandlerInfo; none: the profile
        const char* typed;
    } cases[] = {
        {kListedEditors[0].editor, 0, "Sales", nullptr, "Front Desk"},
        {kListedEditors[1].editor, 3, "Company Directory", nullptr, "Front Desk"},
        {kListedEditors[2].editor, 2, "Customer Feedback", nullptr, "Front Desk"},
        {{"CallHandler", "supportch", "txtHandlerMessagesMaxMessageLength", "txtHandlerMessagesAfterMessageAction"},
         0,
         "Support",
         "Messages",
         "45"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor.box);
        const QString id = showListed(c.listedKind, c.editor.alias);
        if (c.tab)
            showTab("tabHandlerInfo", c.tab);
        // The key column is chosen by table, because each table names its id column differently.
        const QString key = QString(c.editor.table == QString("NameLookupHandler")  ? "NameLookupHandlerObjectID"
                                    : c.editor.table == QString("InterviewHandler") ? "InterviewHandlerObjectID"
                                                                                    : "CallHandlerObjectID");
        // The DTMFAccessID rows that reference the object are deleted before the object's own row.
        f.site.execute("DELETE FROM DTMFAccessID WHERE ParentObjectID = ?", {id});
        f.site.execute(QString("DELETE FROM %1 WHERE %2 = ?").arg(c.editor.table, key), {id});
        if (readAgain)
            f.searchSubscribersAndCancel();
        f.prompts.messages.clear();
        const int lines = updateLines().size();

        edit(c.editor.box, c.typed, c.editor.elsewhere);

        EXPECT_EQ(f.prompts.messages, QStringList{goneMessage(c.name)});
        // Other objects may log lines, but none may name the deleted object's alias.
        EXPECT_EQ(linesSince(lines).filter(c.editor.alias), QStringList());
        QString shownId;
        qint16 shownType = -1;
        // The pane must still show an object, one that differs from the deleted id and has a row
        // in CallHandler.
        ASSERT_TRUE(f.program->pane().ShownObject(shownId, shownType));
        EXPECT_NE(shownId, id);
        EXPECT_EQ(column("CallHandler", "CallHandlerObjectID", shownId, "CallHandlerObjectID").toText(), shownId);
    }
}

// Runs every case twice, with readAgain false and true.
INSTANTIATE_TEST_SUITE_P(ReadAgainOrNot, DeletedObjectEditTest, ::testing::Bool());

TEST_F(DisplayNameTest, ANameChangedElsewhereThatASearchReadIsRefusedAndShownAsStoredWhereverItShows)
{
    for (const auto& [e, listedKind] : kListedEditors) {
        SCOPED_TRACE(e.table);
        const QString table = e.table;
        const QString id = showListed(listedKind, e.alias);
        const QString listedBefore = listedName(e.alias);
        // This time a search reads the other program's name before the edit.
        renameElsewhere(e);
        const int lines = updateLines().size();
        edit(e.box, "Mine", e.elsewhere);
        EXPECT_EQ(f.prompts.messages, QStringList{"Error in " + QString(e.box) + "_Validate: " + kRowChanged});
        EXPECT_EQ(aliasColumn(table, e.alias, "TextName").toText(), "Theirs");
        EXPECT_EQ(linesSince(lines), QStringList());
        EXPECT_EQ(shown(e.box), "Theirs");
        // The tree rows also show the other program's name after the refusal.
        for (const QString& text : treeRowsOf(id))
            EXPECT_TRUE(text.contains("Theirs - Ext:")) << text.toStdString();
        // The interview handler's list entry waits for the list's next reload, as after a rename.
        EXPECT_EQ(listedName(e.alias), table == "InterviewHandler" ? listedBefore : "Theirs");
    }
}

// Another program's trigger ignores every change of the object's table, the program's views
// written through included: the name stays as stored, and the rename is refused, not reported
// as stored.
TEST_F(DisplayNameTest, ARenameThatATriggerIgnoredIsRefusedShownAsStoredAndNotLogged)
{
    for (const auto& [e, listedKind] : kListedEditors) {
        SCOPED_TRACE(e.table);
        showListed(listedKind, e.alias);
        const QString stored = aliasColumn(e.table, e.alias, "TextName").toText();
        // RAISE(IGNORE) in a BEFORE UPDATE trigger makes the database skip the update without an
        // error, so the write changes no row.
        f.site.exec(QString("CREATE TRIGGER Swallow BEFORE UPDATE ON %1 BEGIN SELECT RAISE(IGNORE); END").arg(e.table));
        f.prompts.messages.clear();
        const int lines = updateLines().size();
        edit(e.box, "Front Desk", e.elsewhere);
        // The trigger is dropped before the checks, so the next editor and later tests are not
        // affected.
        f.site.exec("DROP TRIGGER Swallow");
        EXPECT_EQ(f.prompts.messages, QStringList{"Error in " + QString(e.box) + "_Validate: " + kRowChanged});
        EXPECT_EQ(aliasColumn(e.table, e.alias, "TextName").toText(), stored);
        EXPECT_EQ(shown(e.box), stored);
        EXPECT_EQ(linesSince(lines), QStringList());
    }
}

// A box that came to show what another program stored is no conflict, and the name typed next is
// judged by it: typed into agreement with what a search read, put back by the program after a bad
// entry, or shown after a refusal.
TEST_F(DisplayNameTest, ANameShownInAgreementWithAChangeMadeElsewhereIsNoConflictForTheNextName)
{
    // Each way ends with the box showing "Theirs". The message is the prompt that step should
    // give.
    const struct {
        const char* way;
        bool searched;
        QString typed;
        QString message;
    } ways[] = {
        {"typed", true, "Theirs", ""},
        {"put back after a bad entry", true, "", kNameRule},
        {"shown after a refusal", false, "Refused", "_Validate: " + kRowChanged},
    };
    for (const auto& way : ways) {
        for (const auto& [e, listedKind] : kListedEditors) {
            SCOPED_TRACE(QString("%1, %2").arg(way.way, e.table).toStdString());
            showListed(listedKind, e.alias);
            renameElsewhere(e, way.searched);
            edit(e.box, way.typed, e.elsewhere);
            // A message starting with '_' gets the box's "Error in" prefix. An empty message means
            // no prompt is expected.
            const QString message = way.message.startsWith('_') ? "Error in " + QString(e.box) + way.message : way.message;
            EXPECT_EQ(f.prompts.messages, message.isEmpty() ? QStringList() : QStringList{message});
            EXPECT_EQ(shown(e.box), "Theirs");
            f.prompts.messages.clear();
            const int lines = updateLines().size();
            // Once the box agrees with the stored name, the next name is written without conflict
            // and logged once.
            edit(e.box, "Mine", e.elsewhere);
            EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
            EXPECT_EQ(aliasColumn(e.table, e.alias, "TextName").toText(), "Mine");
            EXPECT_EQ(linesSince(lines).size(), 1);
        }
    }
}

} // namespace
