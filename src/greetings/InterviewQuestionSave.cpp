/*
 * Replaces every stored question of one interview handler with the rows of a question grid, in one
 * transaction, once it has checked that the database still holds exactly what the grid showed.
 * shown takes a snapshot of the grid's cells. updateInterviewQuestions compares the snapshot
 * passed in as before with the stored rows, deletes them, inserts the grid's rows in order with
 * fresh UIDs and reads each new ID back. Only after the commit does it write the change log, put
 * the new IDs into the grid's ObjectID column and requery the question recordset, so a later save
 * compares against the rows just written.
 */
#include "greetings/InterviewQuestionSave.h"

#include "data/ChangeLog.h"
#include "data/SharedState.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "pane/PaneControls.h"
#include "runtime/ErrorHandling.h"

#include <QHash>
#include <QTableWidget>

namespace {

const QString kErrorPrefix = QStringLiteral("Error in UpdateInterviewQuestions:");

// An absent cell reads as an empty string, so a grid row with missing items still yields a full
// ShownQuestion.
QString cellText(const QTableWidget& grid, int row, int column)
{
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}

// An answer limit is a number of seconds; a text that is none is stored as it stands.
Variant limitValue(const QString& text)
{
    bool ok = false;
    const qint64 seconds = text.trimmed().toLongLong(&ok);
    // Examples: "30" and " 30 " give the number 30; "abc" and a text of only spaces are kept as
    // text; only an empty text gives null.
    return ok ? Variant(seconds) : (text.isEmpty() ? Variant::null() : Variant(text));
}

// One stored question and its place among the handler's questions (equal places share a rank).
struct StoredQuestion {
    Variant text;
    Variant limit;
    Variant path;
    qint64 rank = 0;
};

// The list's cells as its load fills them from the stored values.
QString shownText(const Variant& stored)
{
    return stored.textOrEmpty();
}

QString shownLimit(const Variant& stored)
{
    const QString text = stored.textOrEmpty();
    // A null or empty stored limit shows as QuestionDefaultAnswerLimit, so comparing against
    // shownLimit rather than the raw value lets an untouched default cell match a stored null.
    return text.isEmpty() ? QString::fromLatin1(QuestionDefaultAnswerLimit) : text;
}

bool showsAsStored(const ShownQuestion& shown, const StoredQuestion& stored)
{
    // Each stored value is converted the way the cells display it; the ID is matched by the
    // caller, not here.
    return shown.text == shownText(stored.text) && shown.limit == shownLimit(stored.limit) && shown.path == shownText(stored.path);
}

struct Written {
    Variant text;
    Variant limit;
    Variant path;
    QString id;
};

} // namespace

InterviewQuestionSave::InterviewQuestionSave(SharedState& state)
    : m_state(state)
{
}

ShownQuestions InterviewQuestionSave::shown(const QTableWidget& grid)
{
    // Cells are read in grid order as id, text, limit and path, the same form that before takes.
    ShownQuestions rows;
    rows.reserve(size_t(grid.rowCount()));
    for (int r = 0; r < grid.rowCount(); ++r)
        rows.push_back({cellText(grid, r, QuestionColumn::ObjectID), cellText(grid, r, QuestionColumn::Question),
                        cellText(grid, r, QuestionColumn::AnswerLimit), cellText(grid, r, QuestionColumn::StreamPath)});
    return rows;
}

bool InterviewQuestionSave::updateInterviewQuestions(const QString& interviewHandlerId, QTableWidget& grid,
                                                     const ShownQuestions& before)
{
    // The grid records whose list it holds; an empty handler ID, or a different owner compared
    // case-insensitively, stops before any database work.
    const QString listOwner = grid.property(QuestionListOwnerProperty).toString();
    if (interviewHandlerId.isEmpty() || listOwner.compare(interviewHandlerId, Qt::CaseInsensitive) != 0) {
        m_state.prompts.msgBox(kErrorPrefix + QStringLiteral("the question list shown is not that of interview handler ")
                               + interviewHandlerId);
        return false;
    }

    const ShownQuestions questions = shown(grid);
    // Sized before the step so that each entry lines up with questions by index; the step fills it
    // and the logging after the commit reads it.
    std::vector<Written> written(questions.size());
    QString handlerAlias;
    const bool stored = runStep(m_state.prompts, kErrorPrefix, [&] {
        Recordset& rs = m_state.cache.rsInterviewQuestion;
        std::shared_ptr<Connection> connection = rs.activeConnection();
        if (!connection)
            throw RuntimeError(ErrorNumber::NoCurrentRecord, QStringLiteral("The question list is not open."));
        SqliteDb& db = connection->db();
        ScopedTransaction transaction(*connection);
        // Inside the transaction: no question is written for a handler another program deleted.
        const Variant alias = db.scalar(QStringLiteral("SELECT Alias FROM InterviewHandler WHERE InterviewHandlerObjectID = ?1"),
                                        {interviewHandlerId});
        if (alias.isNull())
            throw RuntimeError(ErrorNumber::NoCurrentRecord,
                               QStringLiteral("could not find interviewer object id:") + interviewHandlerId);
        handlerAlias = alias.toText();

        // What is replaced must be what the list showed: the same questions, as shown, in order.
        const QueryResult rows = runQuery(db,
                                          QStringLiteral("SELECT InterviewQuestionObjectID, StreamText, MaxMsgLength, StreamPath, "
                                                         "rank() OVER (ORDER BY Alias) FROM InterviewQuestion "
                                                         "WHERE ParentObjectID = ?1"),
                                          {interviewHandlerId});
        // IDs are case-folded as keys, so a grid ID that differs only in case still finds its row;
        // ranks come from rank() over Alias, so rows with equal Alias share one.
        QHash<QString, StoredQuestion> storedById;
        for (const std::vector<Variant>& row : rows.rows)
            storedById.insert(row[0].textOrEmpty().toCaseFolded(), {row[1], row[2], row[3], row[4].toInt64()});
        // The snapshot must name as many rows as are stored, so a question added or removed
        // elsewhere since the snapshot calls rowCannotBeLocated.
        if (rows.rows.size() != before.size())
            rowCannotBeLocated();
        QHash<QString, StoredQuestion> unmatched = storedById;
        qint64 lastRank = 0;
        // Each snapshot row must find an unmatched stored row by ID, show as that row's stored
        // values, and not rank below the previous one. Example: stored aliases 1, 2, 3 rank 1, 2,
        // 3; a snapshot listing them as 2, 1, 3 meets rank 1 after rank 2 and fails. Erasing each
        // match makes a repeated ID fail its second lookup.
        for (const ShownQuestion& shownBefore : before) {
            const auto found = unmatched.constFind(shownBefore.id.toCaseFolded());
            if (found == unmatched.cend() || !showsAsStored(shownBefore, *found) || found->rank < lastRank)
                rowCannotBeLocated();
            lastRank = found->rank;
            unmatched.erase(found);
        }

        // A trigger of another program may ignore a delete or an insert: the list is then not what
        // was meant, and nothing of it is stored.
        requireRowsChanged(
            db.execute(QStringLiteral("DELETE FROM InterviewQuestion WHERE ParentObjectID = ?1"), {interviewHandlerId}),
            int(rows.rows.size()));
        // Numbers compare as numbers: 10 follows 9.
        qint64 last = db.scalar(QStringLiteral("SELECT coalesce(max(CAST(UID AS INTEGER)), 0) FROM InterviewQuestion")).toInt64();
        for (size_t i = 0; i < questions.size(); ++i) {
            const ShownQuestion& q = questions[i];
            Written& w = written[i];
            // A grid row with no ID, or with one not among the stored rows, is new and takes all
            // three values from its cells.
            const auto was = q.id.isEmpty() ? storedById.cend() : storedById.constFind(q.id.toCaseFolded());
            const bool known = was != storedById.cend();
            // An unchanged cell writes back the stored value itself, keeping its type and any
            // null; an edited text is cut to MaxQuestionLength and an edited limit goes through
            // limitValue.
            w.text = known && q.text == shownText(was->text) ? was->text : Variant(q.text.left(MaxQuestionLength));
            w.limit = known && q.limit == shownLimit(was->limit) ? was->limit : limitValue(q.limit);
            w.path = known && q.path == shownText(was->path) ? was->path : Variant(q.path);
            // Alias is the row's 1-based grid position, and UID counts on from the largest
            // existing one: with UIDs up to 10, rows 1 and 2 get 11 and 12.
            requireRowsChanged(db.execute(
                QStringLiteral("INSERT INTO InterviewQuestion (StreamText, StreamPath, Alias, ParentObjectID, "
                               "ParentObjectIDType, ParentAlias, MaxMsgLength, UID) VALUES (?1, ?2, ?3, ?4, 5, ?5, ?6, ?7)"),
                {w.text, w.path, qint64(i + 1), interviewHandlerId, handlerAlias, w.limit, ++last}));
            // The new row's ID and its MaxMsgLength as the database holds it are read back, so the
            // grid and the log show what was stored rather than what was sent.
            const QueryResult back = runQuery(db, QStringLiteral("SELECT InterviewQuestionObjectID, MaxMsgLength FROM "
                                                                 "InterviewQuestion WHERE rowid = last_insert_rowid()"));
            w.id = back.rows.at(0).at(0).toText();
            w.limit = back.rows.at(0).at(1);
        }
        // Committing is the step's last act, after every insert has been read back.
        transaction.commit();
    });
    if (!stored)
        return false;

    // Runs only after a successful commit. Each question is logged with its 1-based position, and
    // its new ID goes into the ObjectID cell, which is created when the row has none.
    for (size_t i = 0; i < written.size(); ++i) {
        const Written& w = written[i];
        logInterviewQuestion(m_state.changeLog, handlerAlias, QString::number(i + 1), w.path, w.text, w.limit);
        if (QTableWidgetItem* cell = grid.item(int(i), QuestionColumn::ObjectID))
            cell->setText(w.id);
        else
            grid.setItem(int(i), QuestionColumn::ObjectID, new QTableWidgetItem(w.id));
    }
    // A failed requery is reported but does not change the result, since the questions are already
    // committed.
    runStep(m_state.prompts, kErrorPrefix, [&] { m_state.cache.rsInterviewQuestion.requery(); });
    return true;
}
