/*
 * Wraps the SQLite C interface behind exceptions. SqliteDb owns one connection, opened with
 * extended result codes and a five-second busy wait, and turns each failure into a DatabaseError
 * carrying the extended code and the file. Statement prepares exactly one statement and refuses
 * text that holds a second one. Text naming an index with INDEXED BY first has each named index
 * checked against the catalogue; clauses for missing or unexpected indexes are cut out. Those
 * looks are cached per schema version. If the planner still refuses, the statement is prepared
 * again without any clause and the values already bound are bound again. Savepoint opens a
 * uniquely named savepoint; its destructor rolls back unless release succeeded.
 */
#include "db/Sqlite.h"

#include "runtime/RuntimeError.h"

#include <QRegularExpression>
#include <atomic>
#include <optional>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcDatabase, "treewright.db")

namespace {

// An empty name is returned when there is no handle.
QString fileOf(sqlite3* db)
{
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    return QString::fromUtf8(file ? file : "");
}

// A null handle means the connection could not even be allocated, so no message can be read from
// it. The function is noreturn, which lets callers such as step end without a return.
[[noreturn]] void fail(sqlite3* db)
{
    if (!db)
        throw DatabaseError(QStringLiteral("out of memory"), SQLITE_NOMEM, QString());
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db), fileOf(db));
}

} // namespace

DatabaseError::DatabaseError(const QString& description, int sqliteCode, const QString& file)
    : RuntimeError(ErrorNumber::ProviderFailure, description),
      m_sqliteCode(sqliteCode),
      m_file(file)
{
}

// Gives the description, then the code and the library's own text for that code, then the file, or
// "(no file)" when the file is empty.
QString DatabaseError::cause() const
{
    return QStringLiteral("%1 (SQLite code %2: %3) in %4")
        .arg(description(), QString::number(m_sqliteCode), QString::fromUtf8(sqlite3_errstr(m_sqliteCode)),
             m_file.isEmpty() ? QStringLiteral("(no file)") : m_file);
}

// Errors that are not database errors fall back to their description and runtime error number.
QString databaseCause(const RuntimeError& error)
{
    if (const auto* db = dynamic_cast<const DatabaseError*>(&error))
        return db->cause();
    return QStringLiteral("%1 (error %2)").arg(error.description(), QString::number(error.number()));
}

// Doubles each embedded quote, so any name becomes one identifier token: a"b gives "a""b".
QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

SqliteDb::SqliteDb(const QString& path, Mode mode)
    : m_path(path)
{
    // ReadOnly opens read-only, Create may make the file, and any other mode opens an existing
    // file read-write.
    const int access = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                       : mode == Mode::Create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                              : SQLITE_OPEN_READWRITE;
    // NOMUTEX puts the connection in SQLite's multi-thread mode: SQLite does not serialize it, so
    // it must not be used by two threads at once.
    const int flags = access | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    // sqlite3_open_v2 can hand back a handle even on failure. The message and code are read from
    // it before it is closed.
    if (rc != SQLITE_OK) {
        const QString message = QStringLiteral("Cannot open database \"%1\": %2")
                                    .arg(path, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory"));
        const int code = m_db ? sqlite3_extended_errcode(m_db) : rc;
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw DatabaseError(message, code, path);
    }
    // Extended codes, such as a busy-snapshot code, reach DatabaseError; isLock masks them back to
    // the primary code.
    sqlite3_extended_result_codes(m_db, 1);
    // A lock held by another connection is waited on for up to 5000 ms before SQLITE_BUSY is
    // returned.
    sqlite3_busy_timeout(m_db, 5000);
}

SqliteDb::~SqliteDb()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

// Runs text that may hold several statements, with no parameters and no rows returned. The error
// text SQLite allocates is copied before it is freed.
void SqliteDb::exec(const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString message = QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        throw DatabaseError(message, sqlite3_extended_errcode(m_db), m_path);
    }
}

// Steps to the end, discarding rows. sqlite3_changes counts only rows changed directly by the most
// recent completed INSERT, UPDATE or DELETE, not rows changed by triggers. After any other kind of
// statement it still reports an earlier write.
int SqliteDb::execute(const QString& sql, const std::vector<Variant>& params)
{
    Statement st(*this, sql);
    st.bindAll(params);
    while (st.step()) {
    }
    return sqlite3_changes(m_db);
}

// Only one step is taken: the first column of the first row is returned, or Null when there is no
// row or no column.
Variant SqliteDb::scalar(const QString& sql, const std::vector<Variant>& params)
{
    Statement st(*this, sql);
    st.bindAll(params);
    if (st.step() && st.columnCount() > 0)
        return st.column(0);
    return Variant::null();
}

bool SqliteDb::noteOnce(const QString& note)
{
    return m_notes->once(note);
}

bool SqliteDb::noteIsNew(const QString& subject, const QString& state)
{
    return m_notes->isNew(subject, state);
}

namespace {

const QRegularExpression& indexClause()
{
    // Built once. Group 1 is the index name, and the trailing blanks are part of the match so
    // removing a clause leaves no double space. Because of \w+, a quoted name is never matched.
    static const QRegularExpression clause(QStringLiteral("\\bINDEXED\\s+BY\\s+(\\w+)\\s*"),
                                           QRegularExpression::CaseInsensitiveOption);
    return clause;
}

bool namesIndex(const QString& sql)
{
    // The plain contains test skips the regular expression for the common text that names no
    // index.
    return sql.contains(QLatin1String("INDEXED"), Qt::CaseInsensitive) && indexClause().match(sql).hasMatch();
}

// A condition as compared: without blanks, quotes or letter case.
QString conditionKey(QString condition)
{
    // For example, "Deleted" = 0 and deleted=0 both give deleted=0.
    static const QRegularExpression ignored(QStringLiteral("[\\s\"`\\[\\]]"));
    return condition.remove(ignored).toLower();
}

// Another connection holds the database or a table of it: no state of what is read.
bool isLock(int code)
{
    // The low byte of an extended code is its primary code. For example, SQLITE_BUSY_SNAPSHOT
    // (517) masked with 0xff gives 5, SQLITE_BUSY.
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

bool isLock(const RuntimeError& error)
{
    // An error that is not a database error never counts as a lock.
    const auto* db = dynamic_cast<const DatabaseError*>(&error);
    return db && isLock(db->sqliteCode());
}

// What the planner refuses when an index it was told to use cannot serve the statement.
bool isPlanRefusal(const QString& message)
{
    return message.startsWith(QLatin1String("no such index:")) || message == QLatin1String("no query solution");
}

} // namespace

void SqliteDb::expectIndex(const ExpectedIndex& index)
{
    // The cached look is dropped, so the next statement judges the index by the new expectation.
    m_expectedIndexes.insert(index.name.toLower(), index);
    m_indexLooks.remove(index.name.toLower());
}

std::optional<qint64> SqliteDb::schemaVersion()
{
    // Any failure other than a lock gives no version, so indexState looks again and caches
    // nothing. A lock is passed on.
    try {
        return scalar(QStringLiteral("PRAGMA schema_version")).toInt64();
    } catch (const RuntimeError& e) {
        if (isLock(e))
            throw;
        return std::nullopt;
    }
}

SqliteDb::IndexState SqliteDb::indexState(const QString& name, std::optional<qint64> version)
{
    const QString lower = name.toLower();
    // Another program may drop or make the index at any moment; the schema version says whether
    // the last look still holds. Without it the index is looked at again.
    if (const auto look = m_indexLooks.constFind(lower); version && look != m_indexLooks.cend() && look->schemaVersion == *version)
        return look->state;
    const IndexState state = lookAtIndex(name);
    if (version)
        m_indexLooks.insert(lower, {*version, state});
    tellIndexState(name, state);
    return state;
}

// The checks run in order: the name is absent gives Missing; no expectation was registered gives
// Usable with no further check; otherwise the table, the partial-index condition, each key column
// and its collation, and finally the column count must all match, else Foreign.
SqliteDb::IndexState SqliteDb::lookAtIndex(const QString& name)
{
    // Any cell of the catalogue may be Null where the index is not of the plain kind expected
    // (by an expression, say), and the catalogue itself may fail to be read: either way the
    // index is not the one the statements expect, and they are planned without it.
    const auto text = [](const Variant& cell) { return cell.type() == Variant::Type::Text ? cell.toText() : QString(); };
    try {
        Statement st(*this, QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND name = ?1 "
                                           "COLLATE NOCASE"));
        st.bind(1, name);
        if (!st.step())
            return IndexState::Missing;
        const auto expected = m_expectedIndexes.constFind(name.toLower());
        if (expected == m_expectedIndexes.cend())
            return IndexState::Usable;
        const QString stored = text(st.column(0));
        const QString table = text(st.column(1));
        const QString sql = text(st.column(2));
        // Indexes SQLite makes itself for UNIQUE or PRIMARY KEY have Null sql in sqlite_master, so
        // they never count as the expected index.
        if (table.compare(expected->table, Qt::CaseInsensitive) != 0 || sql.isEmpty())
            return IndexState::Foreign;
        // For an index created ON t(a) WHERE deleted = 0, group 1 is "deleted = 0". An index with
        // no WHERE clause compares as empty and matches only an expectation with an empty
        // condition.
        static const QRegularExpression partial(QStringLiteral("\\)\\s*WHERE\\s+(.*)$"),
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch where = partial.match(sql);
        if (conditionKey(where.hasMatch() ? where.captured(1) : QString()) != conditionKey(expected->where))
            return IndexState::Foreign;
        // Each column as the table compares it: an index in another collation serves no look-up.
        // A column by an expression has no name.
        Statement columns(*this, QStringLiteral("SELECT name, coll FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno"));
        columns.bind(1, stored);
        for (const QString& column : expected->columns) {
            if (!columns.step() || text(columns.column(0)).compare(column, Qt::CaseInsensitive) != 0)
                return IndexState::Foreign;
            const char* collation = nullptr;
            // The library returns the column's declared collation; a null pointer is read as
            // BINARY, the default.
            const int rc = sqlite3_table_column_metadata(m_db, "main", table.toUtf8().constData(), column.toUtf8().constData(),
                                                         nullptr, &collation, nullptr, nullptr, nullptr);
            // Only a lock is raised here, so the catch below passes it on; any other failure
            // counts as Foreign.
            if (isLock(rc))
                fail(m_db);
            if (rc != SQLITE_OK
                || text(columns.column(1)).compare(QString::fromUtf8(collation ? collation : "BINARY"), Qt::CaseInsensitive) != 0)
                return IndexState::Foreign;
        }
        // One more key column after the expected ones also means Foreign: an index on (a, b) does
        // not match an expectation of (a).
        return columns.step() ? IndexState::Foreign : IndexState::Usable;
    } catch (const RuntimeError& e) {
        // A lock leaves this look unreturned, so indexState caches nothing for it. Other failures
        // are logged once and treated as Foreign.
        if (isLock(e))
            throw;
        const QString line = QStringLiteral("The index %1 could not be looked at: %2").arg(name, databaseCause(e));
        if (noteOnce(line))
            qCDebug(lcDatabase).noquote() << line;
        return IndexState::Foreign;
    }
}

void SqliteDb::tellIndexState(const QString& name, IndexState state)
{
    // The key includes the path, so the same index name in two database files is tracked apart. A
    // Usable state gives an empty note, and nothing is warned for it.
    const QString note =
        state == IndexState::Missing
            ? QStringLiteral("The index %1 is missing: the statements that name it are planned without it").arg(name)
        : state == IndexState::Foreign
            ? QStringLiteral("The index %1 is not the one the statements that name it expect: they are planned without it")
                  .arg(name)
            : QString();
    if (noteIsNew(QStringLiteral("index %1 in %2").arg(name.toLower(), m_path), note))
        qCWarning(lcDatabase).noquote() << note;
}

QString SqliteDb::withUsableIndexes(const QString& sql)
{
    if (!namesIndex(sql))
        return sql;
    // Each distinct name is looked at once per call through states. Unusable matches are
    // prepended, so the removals below run from the last clause to the first and the earlier
    // offsets stay valid. For example, clauses at 20 and 60 are removed at 60 first.
    QString text = sql;
    QList<QRegularExpressionMatch> unusable;
    QHash<QString, IndexState> states; // by lower-case name
    // Set to the first name before the try, so the lock message names an index even when
    // schemaVersion fails.
    QString looking = indexClause().match(sql).captured(1);
    try {
        const std::optional<qint64> version = schemaVersion();
        QRegularExpressionMatchIterator found = indexClause().globalMatch(sql);
        while (found.hasNext()) {
            const QRegularExpressionMatch m = found.next();
            looking = m.captured(1);
            auto state = states.constFind(looking.toLower());
            if (state == states.cend())
                state = states.insert(looking.toLower(), indexState(looking, version));
            if (*state != IndexState::Usable)
                unusable.prepend(m);
        }
    } catch (const RuntimeError& e) {
        // Another program's lock (a backup, a bulk import) says nothing of the index: nothing of
        // this look is kept or told as its state, and the next statement looks again.
        const QString line =
            QStringLiteral("The index %1 is looked at again once the database is not locked: %2").arg(looking, databaseCause(e));
        if (isLock(e) && noteOnce(line))
            qCDebug(lcDatabase).noquote() << line;
        // Every failure is passed on; only locks are logged here.
        throw;
    }
    for (const QRegularExpressionMatch& m : std::as_const(unusable))
        text.remove(m.capturedStart(), m.capturedLength());
    return text;
}

qint64 SqliteDb::totalChanges() const
{
    // Unlike execute's count, this total includes rows changed inside triggers since the
    // connection opened, so a difference taken across a statement counts trigger work too.
    return sqlite3_total_changes64(m_db);
}

qint64 SqliteDb::dataVersion()
{
    // This value moves when another connection commits a change; this connection's own commits
    // leave it unchanged.
    return scalar(QStringLiteral("PRAGMA data_version")).toInt64();
}

bool SqliteDb::inTransaction() const
{
    // Autocommit is off inside BEGIN or any open savepoint.
    return sqlite3_get_autocommit(m_db) == 0;
}

void SqliteDb::setMemoryMapLimit(qint64 bytes)
{
    // The limit is given in bytes; 0 turns memory mapping off.
    exec(QStringLiteral("PRAGMA mmap_size = %1").arg(bytes));
}

QString SqliteDb::lastError() const
{
    return QString::fromUtf8(sqlite3_errmsg(m_db));
}

// There are three paths. Text naming no index is prepared as given. Text whose clauses were all
// removed is prepared plainly. Only text that still names an index records its bound values, so it
// can be prepared again.
Statement::Statement(SqliteDb& db, const QString& sql)
    : m_db(db)
{
    if (!namesIndex(sql)) {
        prepare(sql);
        return;
    }
    // Resolved now, not when the text was written: another program may drop or change an index
    // while the program runs.
    const QString text = db.withUsableIndexes(sql);
    if (!namesIndex(text)) {
        prepare(text);
        return;
    }
    m_indexedText = text;
    try {
        prepare(text);
    } catch (const DatabaseError& e) {
        // Changed again between the look and the prepare, or an index the planner cannot use here.
        if (!isPlanRefusal(e.description()))
            throw;
        prepareWithoutIndexes(e.description());
    }
}

void Statement::prepareWithoutIndexes(const QString& cause)
{
    // Every clause is removed, not just the refused one. m_indexedText is then cleared, so bind
    // stops recording and step cannot retry a second time.
    const QString note = QStringLiteral("A statement that names an index is planned without it: %1").arg(cause);
    if (m_db.noteOnce(note))
        qCWarning(lcDatabase).noquote() << note;
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    // m_bound slot i holds parameter i + 1.
    prepare(QString(m_indexedText).remove(indexClause()));
    m_indexedText.clear();
    for (size_t i = 0; i < m_bound.size(); ++i)
        bind(int(i + 1), m_bound[i]);
    m_bound.clear();
}

// After the first statement, the rest is prepared piece by piece. A piece holding only comments or
// semicolons prepares to a null statement and is skipped. For example, "SELECT 1; -- x" passes,
// but "SELECT 1; DELETE FROM t" is refused. Stopping when rest does not advance keeps the loop
// from running forever.
void Statement::prepare(const QString& sql)
{
    SqliteDb& db = m_db;
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db.handle(), text.constData(), static_cast<int>(text.size()), &m_stmt, &tail) != SQLITE_OK)
        fail(db.handle());
    // Whatever follows the first statement must be blanks, comments or empty statements.
    const char* end = text.constData() + text.size();
    while (tail && tail < end) {
        sqlite3_stmt* next = nullptr;
        const char* rest = nullptr;
        const int rc = sqlite3_prepare_v2(db.handle(), tail, static_cast<int>(end - tail), &next, &rest);
        sqlite3_finalize(next);
        if (rc != SQLITE_OK || next) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw DatabaseError(QStringLiteral("The command text holds more than one statement: %1").arg(sql.trimmed()),
                                SQLITE_ERROR, db.path());
        }
        if (!rest || rest == tail)
            break;
        tail = rest;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, const Variant& value)
{
    // Values are recorded only while index clauses survive, so prepareWithoutIndexes can bind them
    // again.
    if (!m_indexedText.isEmpty() && index > 0) {
        if (m_bound.size() < size_t(index))
            m_bound.resize(size_t(index));
        m_bound[size_t(index - 1)] = value;
    }
    int rc = SQLITE_OK;
    switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case Variant::Type::Boolean:
        // True is stored as 1: the server's SQL compares flags with "= 1".
        rc = sqlite3_bind_int64(m_stmt, index, value.toBool() ? 1 : 0);
        break;
    case Variant::Type::Integer:
        rc = sqlite3_bind_int64(m_stmt, index, value.toInt64());
        break;
    case Variant::Type::Double:
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case Variant::Type::Text: {
        const QByteArray utf8 = value.toText().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed at the end of this
        // case.
        rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    case Variant::Type::Date: {
        // Dates are stored as the text storedDateText gives them, and are read back by column as
        // Text, not as Date.
        const QByteArray utf8 = storedDateText(value.toDate()).toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    case Variant::Type::Bytes: {
        const QByteArray bytes = value.toBytes();
        rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        fail(m_db.handle());
}

void Statement::bindAll(const std::vector<Variant>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        bind(static_cast<int>(i + 1), values[i]);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        // m_stepped limits the retry below to before the first row, when SQLite may prepare the
        // text again.
        m_stepped = true;
        return rc == SQLITE_ROW;
    }
    // SQLite prepares the text again at the first step when another program changed the schema
    // since: an index it named may be gone by then.
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db.handle()));
    if (!m_stepped && !m_indexedText.isEmpty() && isPlanRefusal(message)) {
        prepareWithoutIndexes(message);
        // This recursion is bounded: prepareWithoutIndexes cleared m_indexedText, so a second
        // refusal goes to fail.
        return step();
    }
    fail(m_db.handle());
}

void Statement::reset()
{
    // The recorded values are cleared along with the bindings, so a later retry cannot bind stale
    // values.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_bound.clear();
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

Variant Statement::column(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return Variant(static_cast<qint64>(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return Variant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT:
        // The length comes from the byte count, so embedded NUL characters are kept.
        return Variant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)), sqlite3_column_bytes(m_stmt, i)));
    case SQLITE_BLOB:
        return Variant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)), sqlite3_column_bytes(m_stmt, i)));
    default:
        return Variant::null();
    }
}

Savepoint::Savepoint(SqliteDb& db)
    : m_db(db)
{
    // The counter is shared by all connections and threads, so nested savepoints never share a
    // name.
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("tw_sp_%1").arg(++counter);
    m_db.exec(QStringLiteral("SAVEPOINT ") + m_name);
}

Savepoint::~Savepoint()
{
    if (!m_open)
        return;
    try {
        // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE must follow to
        // close it.
        m_db.exec(QStringLiteral("ROLLBACK TO ") + m_name);
        m_db.exec(QStringLiteral("RELEASE ") + m_name);
    } catch (const RuntimeError&) {
        // Nothing more can be done from a destructor; the connection reports it on its next use.
    }
}

void Savepoint::release()
{
    // If RELEASE throws, m_open stays true and the destructor rolls the work back.
    m_db.exec(QStringLiteral("RELEASE ") + m_name);
    m_open = false;
}

QString storedDateText(const QDateTime& value)
{
    // Milliseconds and the time zone are dropped; values that differ only in them store the same
    // text.
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
