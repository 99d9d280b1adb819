/*
 * Tests the question grid of an interview handler's page. Add, Move Up, Move Down, Delete and
 * edits of text or reply limit each rewrite the handler's whole stored list, deleting and
 * inserting rows renumbered from 1. Each rewrite logs four lines per question and gives every
 * question a fresh UID counted from the highest UID of the other handlers. A failing or ignored
 * write rolls back with one "Error in UpdateInterviewQuestions:" message and no log lines, and the
 * grid is read again to show what is stored. The save itself is also called directly, to check
 * that it refuses a grid loaded for another handler.
 */
#include "greetings/InterviewQuestionList.h"

#include "fixtures/PaneFixture.h"
#include "greetings/InterviewQuestionSave.h"
#include "widgets/SonotropeCtrl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <sqlite3.h>

namespace {

// The questions of the demo site's feedback interview and of its template (which has none).
class InterviewQuestionListTest : public ::testing::Test, public PaneFixture {
protected:
    void SetUp() override
    {
        start();
        // The UID ' 41' of this orphan question is the highest other handler's number. The Add
        // test expects 42 onward, and the thirty-question test 42 to 71, which holds only if it is
        // taken as the number 41.
        f.site.execute("INSERT INTO InterviewQuestion (ParentObjectID, Alias, StreamText, StreamPath, MaxMsgLength, UID) "
                       "VALUES ('{0BADBEEF-0000-0000-0000-000000000000}', 1, 'Other', 'other.wav', 20, ' 41')");
    }
    QString interviewId(const QString& alias) const { return idOf("InterviewHandler", "InterviewHandlerObjectID", alias); }
    void showInterview(const QString& alias) { showObject(interviewId(alias), 5); }
    InterviewQuestionList& list() { return f.program->interviewQuestionList(); }
    QTableWidget* grid() const { return control<QTableWidget>("gridInterviewQuestions"); }
    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = grid()->item(row, column);
        return item ? item->text() : "<none>";
    }
    // The grid's rows as "question|limit|path".
    QStringList rows() const
    {
        QStringList all;
        for (int r = 0; r < grid()->rowCount(); ++r)
            all << cell(r, QuestionColumn::Question) + "|" + cell(r, QuestionColumn::AnswerLimit) + "|"
                       + cell(r, QuestionColumn::StreamPath);
        return all;
    }
    // The stored questions of a handler, in order, as "alias|text|limit|path".
    QStringList stored(const QString& alias) const
    {
        const QString text = f.site
                                 .scalar("SELECT coalesce(group_concat(q, ';'), '') FROM (SELECT Alias || '|' || "
                                         "coalesce(StreamText, '') || '|' || coalesce(MaxMsgLength, '') || '|' || "
                                         "coalesce(StreamPath, '') AS q FROM InterviewQuestion WHERE ParentObjectID = ? "
                                         "ORDER BY Alias)",
                                         {interviewId(alias)})
                                 .toText();
        return text.isEmpty() ? QStringList() : text.split(';');
    }
    QString storedId(const QString& alias, int place) const
    {
        return f.site
            .scalar("SELECT InterviewQuestionObjectID FROM InterviewQuestion WHERE ParentObjectID = ? AND Alias = ?",
                    {interviewId(alias), place})
            .toText();
    }
    QStringList storedUids(const QString& alias) const
    {
        return f.site
            .scalar("SELECT group_concat(UID, ',') FROM (SELECT UID FROM InterviewQuestion WHERE ParentObjectID = ? "
                    "ORDER BY Alias)",
                    {interviewId(alias)})
            .toText()
            .split(',');
    }
    // The four lines of one question, in the order a save writes them: Alias, StreamPath,
    // StreamText, MaxMsgLength. Numbers such as the limit are passed as the log shows them, with a
    // leading space (" 30").
    QStringList questionLines(const QString& handler, int place, const QString& path, const QString& text,
                              const QString& limit) const
    {
        const QString alias = QString::number(place);
        auto line = [&](const QString& column, const QString& value) {
            return ChangeLogLine(f.clock.now(), "UPDATE", "InterviewQuestion", alias, "InterviewHandler", handler, column, value);
        };
        return {line("Alias", alias), line("StreamPath", path), line("StreamText", text), line("MaxMsgLength", limit)};
    }
    void click(const char* name) { control<QAbstractButton>(name)->click(); }
    // Opens the editor of a question's text (row from 0), as a double click does.
    QLineEdit* editQuestion(int row)
    {
        // The grid sits on the second tab. The editor is only visible, and so only found below,
        // while that tab is current.
        control<QTabWidget>("tabInterviewerInfo")->setCurrentIndex(1);
        grid()->setCurrentCell(row, QuestionColumn::Question);
        grid()->editItem(grid()->item(row, QuestionColumn::Question));
        // The open editor, not one closed before and not yet gone.
        for (QLineEdit* line : grid()->findChildren<QLineEdit*>())
            if (line->isVisible())
                return line;
        return nullptr;
    }
    // Return in an open editor: the list takes the edit once the events have run.
    static void commit(QWidget* editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QApplication::processEvents(); // and what the edit left to run after it
    }
    // Drops each row's place: "2|Text|30|q.wav" becomes "Text|30|q.wav". The grid shows no place,
    // and a rewrite renumbers rows whose places another program left with gaps.
    static QStringList withoutPlaces(const QStringList& rows)
    {
        QStringList rest;
        for (const QString& r : rows)
            rest << r.section('|', 1);
        return rest;
    }
    QString storedIds(const QString& alias) const
    {
        return f.site
            .scalar("SELECT coalesce(group_concat(InterviewQuestionObjectID, ','), '') FROM (SELECT InterviewQuestionObjectID "
                    "FROM InterviewQuestion WHERE ParentObjectID = ? ORDER BY Alias)",
                    {interviewId(alias)})
            .toText();
    }
    // The list shows what the database holds for the handler.
    void expectListShowsStored(const QString& alias) const
    {
        QStringList shown;
        for (int r = 0; r < grid()->rowCount(); ++r)
            shown << cell(r, QuestionColumn::Question) + "|" + cell(r, QuestionColumn::AnswerLimit) + "|"
                         + cell(r, QuestionColumn::StreamPath);
        EXPECT_EQ(shown, withoutPlaces(stored(alias)));
        // The grid must still name the handler it was loaded for.
        EXPECT_EQ(grid()->property(QuestionListOwnerProperty).toString(), interviewId(alias));
    }
};

// The new question's file name is drawn from the handler's alias, its place and up to five random
// digits. Its text is "Question Text", and its limit is 30.
TEST_F(InterviewQuestionListTest, AddAppendsANewQuestionAndStoresTheWholeListWithItsLogLines)
{
    showInterview("customerfeedback");
    const QStringList before = stored("customerfeedback");
    ASSERT_EQ(before.size(), 3);
    click("cmdInterviewQuestionsAdd");
    ASSERT_EQ(grid()->rowCount(), 4);
    EXPECT_EQ(cell(3, QuestionColumn::Label), "New Question");
    const QString path = cell(3, QuestionColumn::StreamPath);
    EXPECT_TRUE(QRegularExpression("^iq_customerfeedback_4_\\d{1,5}\\.wav$").match(path).hasMatch()) << path.toStdString();
    EXPECT_EQ(grid()->currentRow(), 3);
    const QStringList after = stored("customerfeedback");
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after.mid(0, 3), before);
    EXPECT_EQ(after[3], "4|Question Text|30|" + path);
    // Numbered after the highest number of any handler, taken as a number.
    EXPECT_EQ(storedUids("customerfeedback"), QStringList({"42", "43", "44", "45"}));
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(cell(r, QuestionColumn::ObjectID), storedId("customerfeedback", r + 1)) << r;
    const QStringList lines = updateLines();
    // Four questions times four lines gives 16. The last four belong to the new question.
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines.mid(12), questionLines("customerfeedback", 4, path, "Question Text", " 30"));
    for (const char* on : {"cmdInterviewQuestionsDelete", "cmdInterviewQuestionsMoveUp", "cmdInterviewerRecord"})
        EXPECT_TRUE(enabled(on)) << on;
    // The new row is the last one, so it cannot move down.
    EXPECT_FALSE(enabled("cmdInterviewQuestionsMoveDown"));
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

// An empty handler cannot be recorded. After one Add it has a single question, which can be
// recorded but neither deleted nor moved.
TEST_F(InterviewQuestionListTest, AHandlerWithoutQuestionsGetsOneThatCanBeRecordedButNotDeleted)
{
    showInterview("interviewtemplate");
    ASSERT_EQ(grid()->rowCount(), 0);
    EXPECT_FALSE(enabled("cmdInterviewerRecord"));
    click("cmdInterviewQuestionsAdd");
    EXPECT_EQ(stored("interviewtemplate").size(), 1);
    EXPECT_FALSE(enabled("cmdInterviewQuestionsDelete"));
    EXPECT_FALSE(enabled("cmdInterviewQuestionsMoveUp"));
    EXPECT_FALSE(enabled("cmdInterviewQuestionsMoveDown"));
    EXPECT_TRUE(enabled("cmdInterviewerRecord"));
    auto* player = control<SonotropeCtrl>("SotrInterviewerQuestion");
    EXPECT_TRUE(player->isEnabled()) << "a bound question makes the control usable again";
    // The player plays the stream file under the site's stream folder, named by the row's path.
    EXPECT_EQ(player->SoundFile(), f.site.streamFilesPath() + cell(0, QuestionColumn::StreamPath));
}

TEST_F(InterviewQuestionListTest, MovesAndDeletesRenumberTheStoredQuestions)
{
    showInterview("customerfeedback");
    const QStringList texts = {cell(0, 1), cell(1, 1), cell(2, 1)};
    grid()->setCurrentCell(2, QuestionColumn::Question);
    click("cmdInterviewQuestionsMoveUp");
    EXPECT_EQ(grid()->currentRow(), 1);
    // Counted once, so the move swapped the rows rather than copying one of them.
    EXPECT_EQ(stored("customerfeedback").join(';').count(texts[2]), 1);
    EXPECT_TRUE(stored("customerfeedback")[1].startsWith("2|" + texts[2] + "|"));
    EXPECT_TRUE(stored("customerfeedback")[2].startsWith("3|" + texts[1] + "|"));

    grid()->setCurrentCell(0, QuestionColumn::Question);
    EXPECT_FALSE(enabled("cmdInterviewQuestionsMoveUp"));
    click("cmdInterviewQuestionsMoveDown");
    EXPECT_TRUE(stored("customerfeedback")[0].startsWith("1|" + texts[2] + "|"));
    EXPECT_TRUE(stored("customerfeedback")[1].startsWith("2|" + texts[0] + "|"));

    // Deleting row 3 of 3 selects row 2; deleting row 1 selects what moved up into it.
    grid()->setCurrentCell(2, QuestionColumn::Question);
    click("cmdInterviewQuestionsDelete");
    EXPECT_EQ(grid()->currentRow(), 1);
    ASSERT_EQ(stored("customerfeedback").size(), 2);
    grid()->setCurrentCell(0, QuestionColumn::Question);
    click("cmdInterviewQuestionsDelete");
    EXPECT_EQ(grid()->currentRow(), 0);
    const QStringList last = stored("customerfeedback");
    ASSERT_EQ(last.size(), 1);
    EXPECT_TRUE(last[0].startsWith("1|" + texts[0] + "|"));
    EXPECT_FALSE(enabled("cmdInterviewQuestionsDelete"));
    // Four saves, of 3, 3, 2 and 1 questions, at four lines per question: 36 lines.
    EXPECT_EQ(updateLines().size(), 4 * (3 + 3 + 2 + 1));
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

TEST_F(InterviewQuestionListTest, AnEditStoresWhatWasTypedHeldToWhatMayBeTypedAndTheGridShowsTheSame)
{
    showInterview("customerfeedback");
    f.window->show();
    // Quotes of both kinds and commas, then 300 more characters. The grid and the row keep only
    // the first 128.
    const QString odd = "He said \"no\", then left, it's 'fine'" + QString(300, QChar('x'));
    QLineEdit* line = editQuestion(1);
    ASSERT_NE(line, nullptr);
    line->selectAll();
    line->insert(odd);
    commit(line);
    const QString kept = odd.left(128);
    EXPECT_EQ(cell(1, QuestionColumn::Question), kept);
    const QStringList after = stored("customerfeedback");
    ASSERT_EQ(after.size(), 3);
    EXPECT_TRUE(after[1].startsWith("2|" + kept + "|")) << after[1].toStdString();
    const QStringList lines = updateLines();
    ASSERT_EQ(lines.size(), 12);
    // Question 2's lines are entries 4 to 7 of this save, and its StreamText line is the third of
    // them: entry 6.
    EXPECT_EQ(lines[6], questionLines("customerfeedback", 2, cell(1, QuestionColumn::StreamPath), kept, " 30")[2]);
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

TEST_F(InterviewQuestionListTest, TheReplyLimitIsChosenFromTheFixedList)
{
    showInterview("customerfeedback");
    f.window->show();
    grid()->setCurrentCell(0, QuestionColumn::AnswerLimit);
    grid()->editItem(grid()->item(0, QuestionColumn::AnswerLimit));
    auto* box = grid()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    QStringList choices;
    for (int i = 0; i < box->count(); ++i)
        choices << box->itemText(i);
    EXPECT_EQ(choices.join('|'), "2|3|4|5|10|15|20|25|30|35|40|45|50|55|60|65|70|75|80|85|90");
    box->setCurrentIndex(box->findText("90"));
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(cell(0, QuestionColumn::AnswerLimit), "90");
    EXPECT_TRUE(stored("customerfeedback")[0].contains("|90|")) << stored("customerfeedback")[0].toStdString();
    EXPECT_EQ(updateLines().size(), 12) << "one limit rewrites the whole list";
}

// The trigger fails only the insert of place 3, partway through the rewrite. The deletes and
// earlier inserts must roll back too, since places 1 and 3 keep their old ids.
TEST_F(InterviewQuestionListTest, AFailingSaveRollsBackWithOneMessageAndTheHandlerKeepsItsQuestions)
{
    showInterview("customerfeedback");
    const QStringList before = stored("customerfeedback");
    const QString ids = storedId("customerfeedback", 1) + storedId("customerfeedback", 3);
    f.site.exec("CREATE TRIGGER failing BEFORE INSERT ON InterviewQuestion WHEN NEW.Alias = 3 "
                "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END;");
    const QStringList files = QDir(f.site.streamFilesPath()).entryList(QDir::Files);
    click("cmdInterviewQuestionsAdd");
    EXPECT_EQ(f.prompts.messages, QStringList{"Error in UpdateInterviewQuestions:disk trouble"});
    EXPECT_EQ(stored("customerfeedback"), before);
    EXPECT_EQ(storedId("customerfeedback", 1) + storedId("customerfeedback", 3), ids);
    EXPECT_TRUE(updateLines().isEmpty());
    // The list shows what is stored, not the question that was not.
    ASSERT_EQ(grid()->rowCount(), 3);
    expectListShowsStored("customerfeedback");
    // The failed Add leaves no new file in the stream folder.
    EXPECT_EQ(QDir(f.site.streamFilesPath()).entryList(QDir::Files), files);

    // The same for a server that is busy with another writer, and for a move.
    f.site.exec("DROP TRIGGER failing; CREATE TRIGGER failing BEFORE DELETE ON InterviewQuestion "
                "BEGIN SELECT RAISE(ABORT, 'database is locked'); END;");
    f.prompts.messages.clear();
    grid()->setCurrentCell(0, QuestionColumn::Question);
    click("cmdInterviewQuestionsMoveDown");
    EXPECT_EQ(f.prompts.messages, QStringList{"Error in UpdateInterviewQuestions:database is locked"});
    EXPECT_EQ(stored("customerfeedback"), before);
    expectListShowsStored("customerfeedback");
    EXPECT_TRUE(updateLines().isEmpty());

    // A delete or an insert that a trigger of another program ignores is refused as changed.
    for (const char* when : {"BEFORE DELETE", "BEFORE INSERT"}) {
        SCOPED_TRACE(when);
        f.site.exec(QString("DROP TRIGGER failing; CREATE TRIGGER failing %1 ON InterviewQuestion "
                            "BEGIN SELECT RAISE(IGNORE); END;")
                        .arg(when));
        f.prompts.messages.clear();
        click("cmdInterviewQuestionsAdd");
        EXPECT_EQ(f.prompts.messages,
                  QStringList{"Error in UpdateInterviewQuestions:Row cannot be located for updating. Some values "
                              "may have been changed since it was last read."});
        EXPECT_EQ(stored("customerfeedback"), before);
        expectListShowsStored("customerfeedback");
        EXPECT_TRUE(updateLines().isEmpty());
    }
}

// Each change by another program makes the administrator's next action be refused with the
// row-changed text. Nothing the other program stored is lost, and no line is logged. The grid is
// then read again, and a following Add is written on top of the other program's list.
TEST_F(InterviewQuestionListTest, AChangeMadeElsewhereSinceTheLoadIsNeitherOverwrittenNorDeleted)
{
    const QString rowChanged = "Error in UpdateInterviewQuestions:Row cannot be located for updating. Some values may have "
                               "been changed since it was last read.";
    const QString id = interviewId("customerfeedback");
    struct Case {
        const char* what;
        std::function<void()> elsewhere; // another program, after the list was loaded
        std::function<void()> change;    // what the administrator does then
    };
    const std::vector<Case> cases = {
        {"a question added, then Add",
         [&] {
             f.site.execute("INSERT INTO InterviewQuestion (ParentObjectID, ParentAlias, Alias, StreamText, StreamPath, "
                            "MaxMsgLength, UID) VALUES (?, 'customerfeedback', 4, 'From the other tool', 'other4.wav', 45, 99)",
                            {id});
         },
         [&] { click("cmdInterviewQuestionsAdd"); }},
        {"a text changed, then Delete",
         [&] {
             f.site.execute("UPDATE InterviewQuestion SET StreamText = 'Reworded' WHERE ParentObjectID = ? AND Alias = 3", {id});
         },
         [&] {
             grid()->setCurrentCell(0, QuestionColumn::Question);
             click("cmdInterviewQuestionsDelete");
         }},
        {"two questions swapped, then Move Down",
         [&] {
             f.site.execute("UPDATE InterviewQuestion SET Alias = CASE Alias WHEN 1 THEN 2 ELSE 1 END "
                            "WHERE ParentObjectID = ? AND Alias IN (1, 2)",
                            {id});
         },
         [&] {
             grid()->setCurrentCell(1, QuestionColumn::Question);
             click("cmdInterviewQuestionsMoveDown");
         }},
        {"a question removed, then an edit",
         [&] { f.site.execute("DELETE FROM InterviewQuestion WHERE ParentObjectID = ? AND Alias = 2", {id}); },
         [&] {
             QLineEdit* line = editQuestion(0);
             ASSERT_NE(line, nullptr);
             line->selectAll();
             QTest::keyClicks(line, "Typed");
             commit(line);
         }},
    };
    const QStringList files = QDir(f.site.streamFilesPath()).entryList(QDir::Files);
    f.window->show();
    // A search in between reads the other program's change into the cache, not into the list.
    for (const bool searched : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + std::string(searched ? ", a search since" : ""));
            showInterview("customerfeedback");
            f.prompts.messages.clear();
            const int linesBefore = updateLines().size();
            c.elsewhere();
            if (searched)
                f.searchSubscribersAndCancel();
            // Read after the other program's change, because that change is what must survive.
            const QStringList theirs = stored("customerfeedback");
            const QString theirIds = storedIds("customerfeedback");
            c.change();
            EXPECT_EQ(f.prompts.messages, QStringList{rowChanged});
            EXPECT_EQ(stored("customerfeedback"), theirs);
            EXPECT_EQ(storedIds("customerfeedback"), theirIds);
            EXPECT_EQ(updateLines().size(), linesBefore);
            // The list was read again: it shows the other program's change, and the next change goes through.
            expectListShowsStored("customerfeedback");
            f.prompts.messages.clear();
            grid()->setCurrentCell(0, QuestionColumn::Question);
            click("cmdInterviewQuestionsAdd");
            EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
            // Compared without places, since the removed-question case leaves places 1 and 3, and
            // the later Add renumbers them 1, 2, 3.
            EXPECT_EQ(withoutPlaces(stored("customerfeedback")).mid(0, theirs.size()), withoutPlaces(theirs));
            EXPECT_EQ(stored("customerfeedback").size(), theirs.size() + 1);
            // The one Add rewrites all of the other program's questions plus the new one, at four
            // lines each.
            EXPECT_EQ(updateLines().size(), linesBefore + 4 * (theirs.size() + 1));
        }
    EXPECT_EQ(QDir(f.site.streamFilesPath()).entryList(QDir::Files), files);
}

TEST_F(InterviewQuestionListTest, AStoredTextLongerThanTheListTakesIsKeptUntilItIsRetyped)
{
    // Another tool stored a long text and no reply limit for question 2.
    const QString id = interviewId("customerfeedback");
    // 16 characters plus 484 gives 500, beyond the 128 the editor keeps.
    const QString longText = QString("Please describe ") + QString(484, QChar('y'));
    ASSERT_EQ(longText.size(), 500);
    f.site.execute("UPDATE InterviewQuestion SET StreamText = ?, MaxMsgLength = NULL WHERE ParentObjectID = ? AND Alias = 2",
                   {longText, id});
    showInterview("customerfeedback");
    f.window->show();
    const QStringList files = QDir(f.site.streamFilesPath()).entryList(QDir::Files);
    const QString path = cell(1, QuestionColumn::StreamPath);
    ASSERT_EQ(cell(1, QuestionColumn::Question), longText);
    auto second = [&] {
        return f.site.scalar("SELECT StreamText FROM InterviewQuestion WHERE ParentObjectID = ? AND Alias = 2", {id});
    };
    auto secondLimit = [&] {
        return f.site.scalar("SELECT MaxMsgLength FROM InterviewQuestion WHERE ParentObjectID = ? AND Alias = 2", {id});
    };

    // An Add, a limit chosen for another question, and the text's editor opened and left as it was.
    click("cmdInterviewQuestionsAdd");
    grid()->setCurrentCell(0, QuestionColumn::AnswerLimit);
    grid()->editItem(grid()->item(0, QuestionColumn::AnswerLimit));
    auto* box = grid()->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(box->findText("90"));
    commit(box);
    QLineEdit* line = editQuestion(1);
    ASSERT_NE(line, nullptr);
    commit(line);
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
    EXPECT_EQ(second().toText(), longText);
    EXPECT_TRUE(secondLimit().isNull());
    EXPECT_EQ(cell(1, QuestionColumn::Question), longText);
    const QStringList lines = updateLines();
    // Three saves of four questions (three plus the Add), at four lines per question: 48.
    ASSERT_EQ(lines.size(), 4 * 4 * 3);
    // Each save logs the text as stored.
    for (int save = 0; save < 3; ++save)
        EXPECT_EQ(lines[16 * save + 4 + 2], questionLines("customerfeedback", 2, path, longText, QString())[2]) << save;

    // Typed over, it is held to what may be typed.
    line = editQuestion(1);
    ASSERT_NE(line, nullptr);
    QTest::keyClick(line, Qt::Key_End);
    QTest::keyClick(line, Qt::Key_Backspace);
    commit(line);
    // Once edited, the text is held to the editor's 128 characters, and the backspace then removes
    // one: 127 stored and shown.
    EXPECT_EQ(second().toText(), longText.left(127));
    EXPECT_EQ(cell(1, QuestionColumn::Question), longText.left(127));
    EXPECT_EQ(QDir(f.site.streamFilesPath()).entryList(QDir::Files), files);
}

// The grid's owner property names customerfeedback, so a save asked to write another handler
// refuses. It writes neither handler and logs nothing.
TEST_F(InterviewQuestionListTest, TheSaveRefusesAListLoadedForAnotherHandler)
{
    showInterview("customerfeedback");
    const QStringList a = stored("customerfeedback");
    const QStringList other = stored("interviewtemplate");
    InterviewQuestionSave save(*f.state);
    EXPECT_FALSE(save.updateInterviewQuestions(interviewId("interviewtemplate"), *grid(), InterviewQuestionSave::shown(*grid())));
    ASSERT_EQ(f.prompts.messages.size(), 1);
    EXPECT_TRUE(f.prompts.messages[0].startsWith("Error in UpdateInterviewQuestions:"));
    EXPECT_EQ(stored("customerfeedback"), a);
    EXPECT_EQ(stored("interviewtemplate"), other);
    EXPECT_TRUE(updateLines().isEmpty());

    // A handler deleted by another tool meanwhile loses nothing and gains nothing.
    f.prompts.messages.clear();
    f.site.execute("DELETE FROM InterviewHandler WHERE Alias = 'customerfeedback'");
    // The owner id now names a deleted handler. The save still refuses with one message.
    EXPECT_FALSE(save.updateInterviewQuestions(grid()->property(QuestionListOwnerProperty).toString(), *grid(),
                                               InterviewQuestionSave::shown(*grid())));
    EXPECT_EQ(f.prompts.messages.size(), 1);
    EXPECT_TRUE(updateLines().isEmpty());
}

// Another program deletes the handler while the save waits for the database, its delete not yet
// committed when the save begins: the handler is looked for inside the save's own transaction,
// and no question is written for it.
TEST_F(InterviewQuestionListTest, NoQuestionIsWrittenForAHandlerDeletedWhileTheSaveWaited)
{
    const QString id = interviewId("interviewtemplate");
    showInterview("interviewtemplate");
    ASSERT_EQ(grid()->rowCount(), 0);
    // A second connection deletes the handler inside BEGIN IMMEDIATE, so the save's write must
    // wait for it.
    SqliteDb other(f.site.databasePath(), SqliteDb::Mode::ReadWrite);
    other.exec("BEGIN IMMEDIATE");
    other.execute("DELETE FROM InterviewHandler WHERE InterviewHandlerObjectID = ?", {id});
    // The save's first wait sees the other program commit.
    sqlite3* cacheDb = f.state->cache.rsInterviewQuestion.activeConnection()->db().handle();
    // SQLite calls this busy handler with the number of earlier calls. On the first call it
    // commits the other connection's delete, and it retries up to 100 times at 1 ms each. The save
    // therefore runs only after the delete, within its own transaction.
    const auto commitThenWait = [](void* holder, int retries) -> int {
        if (retries == 0)
            static_cast<SqliteDb*>(holder)->exec("COMMIT");
        sqlite3_sleep(1);
        return retries < 100 ? 1 : 0;
    };
    // `other` must stay alive for as long as the handler may be called. It does, until the end of
    // the test.
    sqlite3_busy_handler(cacheDb, commitThenWait, &other);
    click("cmdInterviewQuestionsAdd");
    // Setting a busy timeout replaces the custom handler, so later statements no longer reach
    // `other`.
    sqlite3_busy_timeout(cacheDb, 5000);

    EXPECT_FALSE(other.inTransaction());
    EXPECT_EQ(f.site.scalar("SELECT count(*) FROM InterviewQuestion WHERE ParentObjectID = ?", {id}).toInt32(), 0);
    // The handler is looked up inside the save's transaction, so its absence is reported and no
    // question is written.
    EXPECT_EQ(f.prompts.messages, QStringList{"Error in UpdateInterviewQuestions:could not find interviewer object id:" + id});
    EXPECT_TRUE(updateLines().isEmpty());
}

} // namespace

namespace {

TEST_F(InterviewQuestionListTest, ANewFileNameIsDrawnAgainWhileItExistsAndNamesNoFolder)
{
    // The alias holds a slash and a backslash. The expected name, iq_survey_2_b_4_N.wav, shows
    // that both become underscores, so the name points to no folder.
    f.site.execute("UPDATE InterviewHandler SET Alias = 'survey/2\\b' WHERE Alias = 'customerfeedback'");
    showObject(interviewId("survey/2\\b"), 5);
    // The first draw names a file that is there already.
    QRandomGenerator probe = f.state->random;
    const int first = int(probe.generateDouble() * 100000);
    const int second = int(probe.generateDouble() * 100000);
    const QString taken = QString("iq_survey_2_b_4_%1.wav").arg(first);
    QFile file(f.site.streamFilesPath() + taken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    click("cmdInterviewQuestionsAdd");
    // The first draw names an existing file, so the name is drawn again and the second draw's
    // value is used.
    EXPECT_EQ(cell(3, QuestionColumn::StreamPath), QString("iq_survey_2_b_4_%1.wav").arg(second));
}

TEST_F(InterviewQuestionListTest, ThirtyQuestionsKeepTheirOrderAndNumbers)
{
    const QString id = interviewId("interviewtemplate");
    // Thirty questions with UIDs 101 to 130. The rewrite still numbers them 42 to 71, so the
    // handler's own UIDs do not count, only the other handlers'.
    for (int place = 1; place <= 30; ++place)
        f.site.execute("INSERT INTO InterviewQuestion (ParentObjectID, Alias, StreamText, StreamPath, MaxMsgLength, UID) "
                       "VALUES (?, ?, ?, ?, 30, ?)",
                       {id, place, QString("Q%1").arg(place), QString("q%1.wav").arg(place), 100 + place});
    showInterview("interviewtemplate");
    ASSERT_EQ(grid()->rowCount(), 30);
    grid()->setCurrentCell(29, QuestionColumn::Question);
    click("cmdInterviewQuestionsMoveUp");
    const QStringList after = stored("interviewtemplate");
    ASSERT_EQ(after.size(), 30);
    // Places 9 and 10 are checked because a text order would put 10 before 9. Only places 29 and
    // 30 swap.
    EXPECT_EQ(after[8], "9|Q9|30|q9.wav");
    EXPECT_EQ(after[9], "10|Q10|30|q10.wav");
    EXPECT_EQ(after[28], "29|Q30|30|q30.wav");
    EXPECT_EQ(after[29], "30|Q29|30|q29.wav");
    QStringList uids;
    for (int n = 42; n <= 71; ++n) // after the highest number of the other handlers
        uids << QString::number(n);
    EXPECT_EQ(storedUids("interviewtemplate"), uids);
    // One save of thirty questions at four lines each gives 120.
    EXPECT_EQ(updateLines().size(), 120);
}

} // namespace
