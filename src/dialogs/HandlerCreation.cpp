/*
 * Creates call handlers, interviewers and directory handlers from a template row, inside one
 * transaction on the connection the shared recordsets use. Each public creator passes a body to
 * Creation::run, which catches both CreationStop and RuntimeError, deletes the silent recordings
 * this creation has copied and shows one message. Preparation settles the name, transaction,
 * extension, alias and template row. The body then writes through a stored procedure or view,
 * finds the new id by its alias, copies further settings and commits. Only after the commit does
 * Creation::announce log the change and requery the cache.
 */
#include "dialogs/HandlerCreation.h"

#include "data/ChangeLog.h"
#include "data/ExtensionSearch.h"
#include "data/SharedState.h"
#include "data/TalvoVersion.h"
#include "data/Validators.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/RecordsetWriter.h"
#include "runtime/ErrorHandling.h"
#include "runtime/UserPrompts.h"
#include "server/StoredProcedures.h"
#include "system/SharedFileSystem.h"

#include <QHash>
#include <QUuid>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// A creation that ends early with its one message; everything made so far is undone.
struct CreationStop {
    QString message;
};

// Throwing rather than returning lets a helper at any depth end the creation. In this code, only
// Creation::run catches CreationStop.
[[noreturn]] void stop(const QString& message)
{
    throw CreationStop{message};
}

// One row read by column name.
class Row {
public:
    // The row holds its own column list, so it outlives the QueryResult it came from. The values
    // are moved in, one per column, in the same order.
    Row(const QStringList& columns, std::vector<Variant> values)
        : m_columns(columns),
          m_values(std::move(values))
    {
    }
    // Finds the column by a linear, case-insensitive scan, so "alias" finds "Alias", and the first
    // match wins. An unknown name throws ItemNotFound, a RuntimeError, which run reports under its
    // generic error heading rather than as a stop message.
    Variant operator[](const QString& column) const
    {
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0)
                return m_values[size_t(i)];
        throwError(ErrorNumber::ItemNotFound, QStringLiteral("Item cannot be found in the collection corresponding to the "
                                                             "requested name or ordinal."));
    }

private:
    QStringList m_columns;
    std::vector<Variant> m_values;
};

// The value vectors are moved out of the result, so the result is spent afterwards. Every Row gets
// the same column list.
std::vector<Row> rowsOf(SqliteDb& db, const QString& sql, const std::vector<Variant>& params)
{
    QueryResult result = runQuery(db, sql, params);
    std::vector<Row> rows;
    rows.reserve(result.rows.size());
    for (auto& values : result.rows)
        rows.emplace_back(result.columns, std::move(values));
    return rows;
}

std::optional<QString> optionalText(const Variant& v)
{
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toText());
}

// Null gives no value, which leaves the procedure parameter unset. Any other value goes through
// toInt32 with that conversion's own rules.
std::optional<int> optionalNumber(const Variant& v)
{
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt32());
}

// The integer part of a number column, for a parameter that takes a whole number. A value
// beyond the parameter's range overflows, as the runtime's own conversions do.
std::optional<int> integerPart(const Variant& v)
{
    if (v.isNull())
        return std::nullopt;
    // trunc rounds toward zero: 2.9 gives 2 and -2.9 gives -2.
    const double whole = std::trunc(v.toDouble());
    // The test is written negated so that NaN also fails it, since every comparison with NaN is
    // false, and NaN therefore raises Overflow too.
    if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()))
        throwError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return int(whole);
}

// An empty id is no id.
Variant idOrNull(const Variant& v)
{
    // Both Null and an empty text give Null, so a template holding "" in an id column leaves the
    // new handler with no link rather than an empty one.
    return v.isNull() || v.toText().isEmpty() ? Variant::null() : v;
}

QString withoutQuotes(QString text)
{
    // Removes every single quote, so "Sales'Desk" becomes "SalesDesk". Double quotes and all other
    // characters stay.
    return text.remove(QLatin1Char('\''));
}

// What one creation has made outside the database: removed again unless it is committed.
class Creation {
public:
    explicit Creation(SharedState& state)
        : m_state(state)
    {
    }

    // The connection of the shared recordsets, so that the cache sees the handler at its requery.
    std::shared_ptr<Connection> connection()
    {
        // Falls back to opening a connection from the stored connection string only when the
        // handler recordset has none active.
        std::shared_ptr<Connection> c = m_state.cache.rsCallHandler.activeConnection();
        return c ? c : m_state.connections.open(m_state.ConnectionString);
    }

    // After the commit: the "NEW" line, the cache read again, and the handlers' recordset, when
    // given, on the new handler.
    void announce(const QString& table, const QString& alias, const QString& newId, Recordset* handlers = nullptr)
    {
        // Runs only after the commit, so the requery reads the committed handler.
        m_state.changeLog.LogChange(QStringLiteral("NEW"), table, alias, std::nullopt, std::nullopt, std::nullopt, newId);
        m_state.cache.RequeryAllRecordsets();
        if (handlers)
            runStepSilently([&] {
                handlers->moveFirst();
                handlers->find(QStringLiteral("Alias"), alias);
            });
    }

    // The alias from the typed name; taken ones get a random number appended, again and again.
    QString freeAlias(SqliteDb& db, const QString& table, const QString& name, const QString& emptyNameMessage)
    {
        // Quotes are stripped before spaces are removed. A name made only of quotes and spaces
        // therefore gives an empty alias, which is refused with the empty-name message.
        QString alias = RemoveSpaces(withoutQuotes(name));
        if (alias.isEmpty())
            stop(emptyNameMessage);
        const QString taken = QStringLiteral("SELECT count(*) FROM %1 WHERE Alias = ?1").arg(table);
        // Each retry appends a number to the alias as it already stands, so it grows: "Sales",
        // then "Sales41773", then "Sales4177380112". The table name is pasted into the SQL, while
        // the alias is bound. After kCreationNameAttempts checks that all find the alias taken,
        // the creation stops.
        for (int attempt = 0; attempt < kCreationNameAttempts; ++attempt) {
            if (db.scalar(taken, {alias}).toInt32() == 0)
                return alias;
            alias += QString::number(randomNumber());
        }
        stop(QStringLiteral("Error in cmdCreateHandler - could not find a free alias for ") + alias);
    }

    // A copy of the program's silent recording under a name no file has yet.
    QString newSilentFile(const QString& prefix)
    {
        const QString source = m_state.environment.programFolder.file(QStringLiteral("empty.wav"));
        // The stored name is only the prefix, a random number and ".wav". localPathFromStored
        // turns it into the path under StreamFilesPath where the copy is written.
        for (int attempt = 1;; ++attempt) {
            const QString name = prefix + QString::number(randomNumber()) + QStringLiteral(".wav");
            const QString file = localPathFromStored(name, m_state.StreamFilesPath);
            try {
                // With false as its last argument, an existing file surfaces as FileAlreadyExists,
                // which only draws a new number. Any other error, or that error on attempt
                // kCreationNameAttempts, propagates.
                m_state.fileSystem.CopyFile(source, file, false);
                // Only files this creation copied are recorded, so undoFiles deletes nothing that
                // existed before.
                m_files << file;
                return name;
            } catch (const RuntimeError& e) {
                if (e.number() != FileErrorNumber::FileAlreadyExists || attempt >= kCreationNameAttempts)
                    throw;
            }
        }
    }

    // Runs the creation; on any stop the transaction is rolled back, the files go, and the one
    // message is shown.
    template <typename Body>
    QString run(Body&& body)
    {
        // A failed creation returns an empty id, a successful one the new id. Only files are
        // undone here; the rows are left uncommitted because commit is never reached. Exceptions
        // of other types pass through without the files being removed.
        try {
            return body();
        } catch (const CreationStop& s) {
            undoFiles();
            m_state.prompts.msgBox(s.message, Buttons::OKOnly);
        } catch (const RuntimeError& e) {
            undoFiles();
            m_state.prompts.msgBox(QStringLiteral("error in cmdCreateHandler_Click:") + e.description(), Buttons::OKOnly);
        }
        return QString();
    }

    // The product is cast to int, which truncates: a generator value of 0.41773 gives 41773.
    int randomNumber() { return int(m_state.random.generateDouble() * 100000); }

private:
    void undoFiles()
    {
        // Every deletion is attempted even when an earlier one fails. The list is cleared
        // afterwards, so a second undo deletes nothing.
        for (const QString& file : std::as_const(m_files))
            runStepSilently([&] { m_state.fileSystem.DeleteFile(file, true); });
        m_files.clear();
    }

    SharedState& m_state;
    QStringList m_files;
};

// The extension as it may be given to the new handler. Checked inside the creation's transaction,
// against the objects as the database now holds them: another program may have given it out
// since the box was left (or Enter created without the box ever being left), and none can
// until the commit. The refusal is shown once the transaction has been rolled back.
QString freeExtension(SharedState& state, const QString& typed)
{
    // An empty box means no extension, and nothing is checked.
    if (typed.isEmpty())
        return QString();
    refreshSearchedObjects(state.cache);
    if (const std::optional<QString> refusal = extensionRefusal(state, typed, 0))
        stop(*refusal);
    // The check is given the text as typed, but the extension handed on is trimmed.
    return typed.trimmed();
}

// What one kind of creation checks and reads before it writes.
struct CreationKind {
    // Pasted unquoted into the SQL by freeAlias, so this must be a plain table name.
    QString table;
    QString emptyNameMessage;
    // The template is the first row this query gives; without one the creation stops.
    QString templateQuery;
    std::vector<Variant> templateParameters;
    QString noTemplateMessage;
};

// What every creation settles before it writes, in this order: a name given, the creation's
// transaction open, the extension and the alias free, the template row read. Each refusal stops
// the creation with its message.
class Preparation {
public:
    Preparation(SharedState& state, Creation& creation, const QString& name, const QString& extensionBox, const CreationKind& kind)
    {
        // The name is checked before any connection is taken, so an empty name opens no
        // transaction.
        if (name.isEmpty())
            stop(kind.emptyNameMessage);
        m_connection = creation.connection();
        m_transaction.emplace(*m_connection);
        // The extension and alias are checked after the transaction opens, so their reads and the
        // writes that follow are all in that one transaction.
        m_extension = freeExtension(state, extensionBox);
        m_alias = creation.freeAlias(db(), kind.table, name, kind.emptyNameMessage);
        std::vector<Row> rows = rowsOf(db(), kind.templateQuery, kind.templateParameters);
        if (rows.empty())
            stop(kind.noTemplateMessage);
        // Only the first row is kept; any further rows the template query returns are dropped.
        m_template.emplace(std::move(rows.front()));
    }

    SqliteDb& db() { return m_connection->db(); }
    const QString& extension() const { return m_extension; }
    const QString& alias() const { return m_alias; }
    // The extension as a procedure takes it: none when empty.
    std::optional<QString> extensionParameter() const
    {
        // An empty extension passes no value, rather than an empty text, to the procedure.
        return m_extension.isEmpty() ? std::nullopt : std::optional<QString>(m_extension);
    }
    const Row& templateRow() const { return *m_template; }

    // The id of the handler just made, found by its alias. The procedures and the views write its
    // extension where no change count of ours tells, and another program's trigger may have kept
    // the row out: it is looked for like any write that changed nothing.
    QString createdId(const QString& from, const QString& keyColumn)
    {
        // The alias was found free inside this transaction, so a row that has it now is the one
        // just written. The from and keyColumn arguments are pasted into the SQL as given.
        const Variant id = db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Alias = ?1").arg(keyColumn, from), {m_alias});
        if (id.isNull())
            stop(QStringLiteral("Error in cmdCreateHandler - could not find newly created alias=") + m_alias);
        // When an extension was asked for, a primary DTMFAccessID row for the new id must exist,
        // matched case-insensitively on the parent id. A count of 0 goes to requireRowsChanged
        // like a write that changed nothing.
        if (!m_extension.isEmpty())
            requireRowsChanged(db().scalar(QStringLiteral("SELECT count(*) FROM DTMFAccessID WHERE ParentObjectID = ?1 COLLATE "
                                                          "NOCASE AND DTMFAccessID = ?2 AND IsPrimaryID = 1"),
                                           {id, m_extension})
                                   .toInt32());
        return id.toText();
    }

    // The body calls this after its last write and before announce.
    void commit() { m_transaction->commit(); }

private:
    std::shared_ptr<Connection> m_connection;
    std::optional<ScopedTransaction> m_transaction;
    QString m_extension;
    QString m_alias;
    std::optional<Row> m_template;
};

// The template's settings that both call handler procedures take under the same names.
template <typename Parameters>
void takeTemplateSettings(Parameters& p, const Row& t)
{
    p.AfterMessageAction = optionalNumber(t[QStringLiteral("AfterMessageAction")]);
    p.AfterMessageConversation = optionalText(t[QStringLiteral("AfterMessageConversation")]);
    // EditMsg and SendUrgentMsg go through integerPart: a fractional template value is truncated
    // and an out-of-range one raises Overflow. The other number columns use toInt32.
    p.EditMsg = integerPart(t[QStringLiteral("EditMsg")]);
    p.Language = optionalNumber(t[QStringLiteral("Language")]);
    p.MaxMsgLen = optionalNumber(t[QStringLiteral("MaxMsgLen")]);
    p.OneKeyDelay = optionalNumber(t[QStringLiteral("OneKeyDelay")]);
    p.ScheduleObjectName = optionalText(t[QStringLiteral("ScheduleObjectName")]);
    p.SendUrgentMsg = integerPart(t[QStringLiteral("SendUrgentMsg")]);
}

// minimum is how many rows of this kind the new handler must already have. missingRows and
// missingAlias are message prefixes; the parent id or the rule's alias is appended to them.
struct RuleKind {
    QString table;
    QString key;
    int minimum;
    QStringList copied;
    QString missingRows;
    QString missingAlias;
};

// The template's transfer rules, keys and greetings onto the new handler's rows, matched by alias.
void CopyTemplateRules(Creation& creation, SqliteDb& db, const QString& newId, const QString& newAlias, const QString& templateId,
                       const QString& extension)
{
    // Only updates are made, never inserts, so the new handler's rows must already exist. At least
    // 3 contact rules, 12 menu entries and 6 messaging rules are required.
    const std::vector<RuleKind> kinds = {
        {QStringLiteral("ContactRule"),
         QStringLiteral("ContactRuleObjectID"),
         3,
         {QStringLiteral("PlayWhat"), QStringLiteral("RNAAction"), QStringLiteral("TimeExpires"), QStringLiteral("TransferRings"),
          QStringLiteral("TransferType"), QStringLiteral("SwitchID")},
         QStringLiteral("error in cmbCreatCallHandler - target contact rules missing for parent="),
         QStringLiteral("error in cmbCreatCallHandler - target contact rules missing alias=")},
        {QStringLiteral("MenuEntry"),
         QStringLiteral("MenuEntryObjectID"),
         12,
         {QStringLiteral("Action"), QStringLiteral("ConversationName"), QStringLiteral("DestinationObjectID"),
          QStringLiteral("DestinationObjectIDType"), QStringLiteral("Locked")},
         QStringLiteral("error in cmbCreatCallHandler - target menu entires missing for parent="),
         QStringLiteral("error in cmbCreatCallHandler - target menu entries missing alias=")},
        {QStringLiteral("MessagingRule"),
         QStringLiteral("MessagingRuleObjectID"),
         6,
         {QStringLiteral("Action"), QStringLiteral("ConversationName"), QStringLiteral("DestinationObjectID"),
          QStringLiteral("DestinationObjectIDType"), QStringLiteral("IgnoreDigits"), QStringLiteral("PlayWhat"),
          QStringLiteral("Reprompts"), QStringLiteral("RepromptDelay"), QStringLiteral("TimeExpires")},
         QStringLiteral("error in cmbCreatCallHandler - target messaging rules missing for parent="),
         QStringLiteral("error in cmbCreatCallHandler - target messaging rules missing alias=")},
    };
    for (const RuleKind& kind : kinds) {
        // The parent id is bound and the table name pasted. Ordering by rowid returns the rows in
        // the order they were stored.
        const QString ofParent = QStringLiteral(" FROM %1 WHERE ParentObjectID = ?1 ORDER BY rowid").arg(kind.table);
        QHash<QString, QString> newRows; // folded alias -> key
        const std::vector<Row> targets = rowsOf(db, QStringLiteral("SELECT %1, Alias").arg(kind.key) + ofParent, {newId});
        for (const Row& r : targets)
            newRows.insert(r[QStringLiteral("Alias")].textOrEmpty().toCaseFolded(), r[kind.key].toText());
        // The count is checked after the map is built, over all rows including any whose aliases
        // collided.
        if (int(targets.size()) < kind.minimum)
            stop(kind.missingRows + newId);

        // Every template row must find its counterpart among the new rows. A new row with no
        // template counterpart is left as it was.
        for (const Row& source : rowsOf(db, QStringLiteral("SELECT *") + ofParent, {templateId})) {
            const QString alias = source[QStringLiteral("Alias")].textOrEmpty();
            const auto target = newRows.constFind(alias.toCaseFolded());
            if (target == newRows.cend())
                stop(kind.missingAlias + alias);

            QStringList columns;
            std::vector<Variant> values;
            // Placeholders are numbered in the order the columns are set: the first becomes ?1,
            // the next ?2, and so on. For a menu entry, the five copied columns take ?1 to ?5 and
            // the key ?6.
            auto set = [&](const QString& column, const Variant& value) {
                columns << QStringLiteral("%1 = ?%2").arg(column).arg(values.size() + 1);
                values.push_back(value);
            };
            // For example, a template rule with an extension, on a handler given "305", gets
            // Extension 305 and the template's Action. With no new extension it gets Null and
            // Action 0.
            if (kind.table == QLatin1String("ContactRule")) {
                // A rule that transferred somewhere transfers to the new handler's own extension;
                // without one it goes straight to the greeting.
                const bool transfers = !source[QStringLiteral("Extension")].textOrEmpty().isEmpty() && !extension.isEmpty();
                set(QStringLiteral("Extension"), transfers ? Variant(extension) : Variant::null());
                set(QStringLiteral("Action"), transfers ? source[QStringLiteral("Action")] : Variant(0));
            }
            for (const QString& column : kind.copied)
                set(column, source[column]);
            // Each messaging rule gets a fresh silent recording named from the new alias and the
            // rule's alias. The recording is tracked, so it is deleted if the creation fails.
            if (kind.table == QLatin1String("MessagingRule"))
                set(QStringLiteral("StreamPath"), creation.newSilentFile(QStringLiteral("mr_%1_%2_").arg(newAlias, alias)));
            // The key is bound last. Its placeholder number is taken from values.size() after this
            // push, so it matches the WHERE clause.
            values.push_back(*target);
            requireRowsChanged(db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?%4")
                                              .arg(kind.table, columns.join(QStringLiteral(", ")), kind.key)
                                              .arg(values.size()),
                                          values));
        }
    }
}

} // namespace

QString createCallHandler(SharedState& state, const QString& templateId, const QString& name, const QString& extensionBox)
{
    Creation creation(state);
    return creation.run([&]() -> QString {
        // A template id shorter than two characters counts as no selection, and the creation stops
        // before any transaction opens.
        if (templateId.size() < 2)
            stop(QStringLiteral("No handler selected for template!"));
        Preparation prep(state, creation, name, extensionBox,
                         {QStringLiteral("CallHandler"),
                          QStringLiteral("You must enter a name for the new call handler!"),
                          QStringLiteral("SELECT * FROM CallHandler WHERE CallHandlerObjectID = ?1"),
                          {templateId},
                          QStringLiteral("Error in cmdCreateHandler - the user selected CallHandler template could not be found:")
                              + templateId});
        SqliteDb& db = prep.db();
        const QString& extension = prep.extension();
        const QString& alias = prep.alias();
        const Row& t = prep.templateRow();

        // Servers at or above the given version create through csp_CallHandlerCreate, which also
        // takes the administrator and the template id. Older ones use sp_ImportCallHandler with a
        // display name.
        if (IsTalvoVersionAtLeast(state.ServerVersion, 4, 0, 2, 99)) {
            CallHandlerCreateParameters p;
            takeTemplateSettings(p, t);
            p.Alias = alias;
            p.TextName = withoutQuotes(name);
            p.AdministratorObjectID = optionalText(t[QStringLiteral("AdministratorObjectID")]);
            p.AdministratorObjectIDType = optionalNumber(t[QStringLiteral("AdministratorObjectIDType")]);
            p.DtmfAccessId = prep.extensionParameter();
            p.CallHandlerTemplateObjectID = optionalText(t[QStringLiteral("CallHandlerObjectID")]);
            csp_CallHandlerCreate(db, p);
        } else {
            ImportCallHandlerParameters p;
            takeTemplateSettings(p, t);
            p.Alias = alias;
            p.DisplayName = withoutQuotes(name);
            p.DtmfId = prep.extensionParameter();
            sp_ImportCallHandler(db, p);
        }

        // Neither procedure call returns the id, so it is looked up by alias afterwards.
        const QString newId = prep.createdId(QStringLiteral("CallHandler"), QStringLiteral("CallHandlerObjectID"));
        CopyTemplateRules(creation, db, newId, alias, templateId, extension);
        // The after-message, administrator and recipient links are copied from the template as
        // they are, except that an empty after-message id becomes Null. The update must change the
        // one row.
        requireRowsChanged(
            db.execute(QStringLiteral("UPDATE CallHandler SET AfterMessageObjectID = ?1, AfterMessageObjectIDType = ?2, "
                                      "AdministratorObjectID = ?3, AdministratorObjectIDType = ?4, RecipientObjectID = ?5, "
                                      "RecipientObjectIDType = ?6 WHERE CallHandlerObjectID = ?7"),
                       {idOrNull(t[QStringLiteral("AfterMessageObjectID")]), t[QStringLiteral("AfterMessageObjectIDType")],
                        t[QStringLiteral("AdministratorObjectID")], t[QStringLiteral("AdministratorObjectIDType")],
                        t[QStringLiteral("RecipientObjectID")], t[QStringLiteral("RecipientObjectIDType")], newId}));
        prep.commit();

        creation.announce(QStringLiteral("CallHandler"), alias, newId);
        return newId;
    });
}

QString createInterviewHandler(SharedState& state, const QString& templateId, const QString& name, const QString& extensionBox)
{
    Creation creation(state);
    return creation.run([&]() -> QString {
        Preparation prep(
            state, creation, name, extensionBox,
            {QStringLiteral("InterviewHandler"),
             QStringLiteral("You must enter a name for the new interviewer!"),
             QStringLiteral("SELECT * FROM InterviewHandler WHERE InterviewHandlerObjectID = ?1"),
             {templateId},
             QStringLiteral("Error in cmdCreateHandler - the selected Interviewer template could not be found:") + templateId});
        SqliteDb& db = prep.db();
        const QString& extension = prep.extension();
        const QString& alias = prep.alias();
        const Row& t = prep.templateRow();

        // The id is made here and inserted, in braced upper-case form such as
        // {3F2504E0-4F89-11D3-9A0C-0305E82C3301}.
        const QString newId = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        // No extension binds Null, and an empty after-message id becomes Null through idOrNull.
        // The other link columns are copied from the template as they are.
        db.execute(QStringLiteral("INSERT INTO vw_InterviewHandler (InterviewHandlerObjectID, Alias, TextName, DTMFAccessID, "
                                  "AdministratorObjectID, AdministratorObjectIDType, RecipientObjectID, RecipientObjectIDType, "
                                  "AfterMessageAction, AfterMessageConversation, AfterMessageObjectID, AfterMessageObjectIDType, "
                                  "LocationObjectID) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"),
                   {newId, alias, name, extension.isEmpty() ? Variant::null() : Variant(extension),
                    t[QStringLiteral("AdministratorObjectID")], t[QStringLiteral("AdministratorObjectIDType")],
                    t[QStringLiteral("RecipientObjectID")], t[QStringLiteral("RecipientObjectIDType")],
                    t[QStringLiteral("AfterMessageAction")], t[QStringLiteral("AfterMessageConversation")],
                    idOrNull(t[QStringLiteral("AfterMessageObjectID")]), t[QStringLiteral("AfterMessageObjectIDType")],
                    t[QStringLiteral("LocationObjectID")]});
        // Written through the view's triggers, which no change count tells of.
        prep.createdId(QStringLiteral("InterviewHandler"), QStringLiteral("InterviewHandlerObjectID"));
        // The handler's first question, with a silent recording of its own.
        const QString questionFile = creation.newSilentFile(QStringLiteral("iq_%1_1_").arg(alias));
        const QString questionText = QStringLiteral("Question Text");
        const Variant answerLimit(30);
        // The question's UID is one more than the largest in the whole table, or 1 when the table
        // is empty, read inside this transaction. Its Alias is 1, matching the "1" logged after
        // the commit.
        requireRowsChanged(
            db.execute(QStringLiteral("INSERT INTO InterviewQuestion (ParentObjectID, ParentObjectIDType, ParentAlias, "
                                      "Alias, StreamText, StreamPath, MaxMsgLength, UID) VALUES (?1, 5, ?2, 1, ?3, ?4, "
                                      "?5, (SELECT coalesce(max(UID), 0) + 1 FROM InterviewQuestion))"),
                       {newId, alias, questionText, questionFile, answerLimit}));
        prep.commit();

        creation.announce(QStringLiteral("InterviewHandler"), alias, newId, &state.cache.rsInterviewHandler);
        // The question is logged only after the handler's own NEW line and the cache requery.
        logInterviewQuestion(state.changeLog, alias, QStringLiteral("1"), questionFile, questionText, answerLimit);
        return newId;
    });
}

QString createDirectoryHandler(SharedState& state, const QString& name, const QString& extensionBox)
{
    Creation creation(state);
    return creation.run([&]() -> QString {
        // The template is the oldest directory handler.
        Preparation prep(state, creation, name, extensionBox,
                         {QStringLiteral("NameLookupHandler"),
                          QStringLiteral("You must enter a name for the new directory handler!"),
                          QStringLiteral("SELECT * FROM NameLookupHandler ORDER BY rowid LIMIT 1"),
                          {},
                          QStringLiteral("There is no directory handler to copy the settings of the new one from.")});
        // Unlike the other creators, this one copies no rules and writes no links after the
        // procedure; everything comes from the template through the parameters.
        const QString& alias = prep.alias();
        const Row& t = prep.templateRow();

        CreateDirectoryHandlerParameters p;
        p.Alias = alias;
        p.TextName = withoutQuotes(name);
        p.Language = optionalNumber(t[QStringLiteral("Language")]);
        p.DtmfAccessId = prep.extensionParameter();
        p.ApplicationObjectID = optionalText(t[QStringLiteral("ApplicationObjectID")]);
        p.SearchScopeObjectID = optionalText(t[QStringLiteral("SearchScopeObjectID")]);
        p.SearchScope = optionalNumber(t[QStringLiteral("SearchScope")]);
        // UID takes the alias as well.
        p.UID = alias;
        p.EndDialDelay = optionalNumber(t[QStringLiteral("EndDialDelay")]);
        p.MaxMatches = optionalNumber(t[QStringLiteral("MaxMatches")]);
        // A flag that is Null is off.
        auto flag = [&](const char* column) {
            // Null gives false, 0 gives false and 2 gives true. Unlike the optional numbers, the
            // flag is always set, never empty.
            return std::optional<bool>(t[QString::fromLatin1(column)].isNull() ? false
                                                                               : t[QString::fromLatin1(column)].toInt32() != 0);
        };
        p.MenuStyle = flag("MenuStyle");
        p.SayExtension = flag("SayExtension");
        p.SearchByFirstName = flag("SearchByFirstName");
        p.StartDialDelay = optionalNumber(t[QStringLiteral("StartDialDelay")]);
        p.Tries = optionalNumber(t[QStringLiteral("Tries")]);
        p.UseStarToExit = flag("UseStarToExit");
        const LinkParameters exit{
            optionalNumber(t[QStringLiteral("ExitAction")]), optionalText(t[QStringLiteral("ExitConversation")]),
            optionalText(t[QStringLiteral("ExitObjectID")]), optionalNumber(t[QStringLiteral("ExitObjectIDType")])};
        // One exit link read from the template is used for all four: exit, no input, no selection
        // and zero.
        p.Exit = p.NoInput = p.NoSelection = p.Zero = exit;
        p.LocationObjectID = optionalText(t[QStringLiteral("LocationObjectID")]);
        p.AdministratorObjectID = optionalText(t[QStringLiteral("AdministratorObjectID")]);
        p.AdministratorObjectIDType = optionalNumber(t[QStringLiteral("AdministratorObjectIDType")]);
        sp_CreateDirectoryHandler(prep.db(), p);
        // The id is read through the view vw_NameLookupHandler rather than the NameLookupHandler
        // table whose aliases freeAlias checked.
        const QString newId = prep.createdId(QStringLiteral("vw_NameLookupHandler"), QStringLiteral("NameLookupHandlerObjectID"));
        prep.commit();

        // The change is logged under DirectoryHandler, not under the table name used for the alias
        // check.
        creation.announce(QStringLiteral("DirectoryHandler"), alias, newId, &state.cache.rsNameLookupHandler);
        return newId;
    });
}
