#pragma once

#include "db/DatabaseNotes.h"
#include "runtime/RuntimeError.h"
#include "runtime/Variant.h"

#include <QHash>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Where the database layer writes what the program's messages do not show: SQLite's own cause
// of a failure, its code and the file, for the administrator who needs to know why.
Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

// A failure reported by SQLite. The program shows number and description as for any runtime
// error; the code and the file are kept for the log.
class DatabaseError : public RuntimeError {
public:
    DatabaseError(const QString& description, int sqliteCode, const QString& file);

    int sqliteCode() const { return m_sqliteCode; } // extended result code
    const QString& file() const { return m_file; }
    // "<description> (SQLite code 11: database disk image is malformed) in <file>"
    QString cause() const;

private:
    int m_sqliteCode;
    QString m_file;
};

// The cause of any runtime error for the log, with SQLite's code and file when it has them.
QString databaseCause(const RuntimeError& error);

// An identifier pasted into SQL text: quoted, inner quotes doubled.
QString quoteIdentifier(const QString& name);

// An index that the program's own statements name to fix their plan (INDEXED BY), as they expect
// it: on this table, by these columns in this order, each in the collation the table declares for
// it, with this partial condition (empty: none). An index by an expression is not the one expected.
struct ExpectedIndex {
    QString name;
    QString table;
    QStringList columns;
    QString where;
};

// Thin RAII over the SQLite C API. Every failure throws DatabaseError with the provider's
// catch-all number and SQLite's own message, which is what the program shows as description.
class SqliteDb {
public:
    enum class Mode { ReadOnly, ReadWrite, Create };
    SqliteDb(const QString& path, Mode mode);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    sqlite3* handle() const { return m_db; }
    const QString& path() const { return m_path; }

    void exec(const QString& sql);
    // Runs one statement with bound values and returns the number of rows changed.
    int execute(const QString& sql, const std::vector<Variant>& params = {});
    // First column of the first row, Null when there is no row.
    Variant scalar(const QString& sql, const std::vector<Variant>& params = {});

    qint64 totalChanges() const;
    bool inTransaction() const;
    // Reads go through a memory map of up to this many bytes of the file (0: through the page cache).
    void setMemoryMapLimit(qint64 bytes);
    // Changes by other connections since this one last looked (SQLite's data version).
    qint64 dataVersion();
    QString lastError() const;
    // True the first time the note is given, on this connection or on any that shares its notes:
    // what a reader meets at every read goes to the log once.
    bool noteOnce(const QString& note);
    // True when the state is what there is to tell of the subject now and not what was told last
    // (`DatabaseNotes::isNew`).
    bool noteIsNew(const QString& subject, const QString& state);
    // The connections of one run tell the log through the same notes.
    void shareNotes(std::shared_ptr<DatabaseNotes> notes) { m_notes = std::move(notes); }

    // Statements on this connection that name the index use it only where it is as expected.
    void expectIndex(const ExpectedIndex& index);
    // The text as this database can run it now: a clause naming an index that another program
    // dropped, or made again otherwise than expected, is left out, so that the plan is the
    // planner's (slower, perhaps) rather than the statement refused or planned through a foreign
    // index. Every statement is prepared from it. The database log names each such index once
    // for the connections that share the notes, and again when its state changes. Each index is
    // looked at once, however often the text names it. Throws only where the database is locked
    // (SQLITE_BUSY, SQLITE_LOCKED): that is no state of an index, and the statement fails with it
    // as any other would, having waited out the busy time-out once.
    QString withUsableIndexes(const QString& sql);

private:
    enum class IndexState { Usable, Missing, Foreign };
    // Null where it cannot be read for any cause but a lock, which it throws.
    std::optional<qint64> schemaVersion();
    IndexState indexState(const QString& name, std::optional<qint64> version);
    // Throws only a lock; whatever else cannot be read of the index makes it Foreign.
    IndexState lookAtIndex(const QString& name);
    void tellIndexState(const QString& name, IndexState state);

    sqlite3* m_db = nullptr;
    QString m_path;
    std::shared_ptr<DatabaseNotes> m_notes = std::make_shared<DatabaseNotes>();
    QHash<QString, ExpectedIndex> m_expectedIndexes; // by lower-case name
    struct IndexLook {
        qint64 schemaVersion;
        IndexState state;
    };
    QHash<QString, IndexLook> m_indexLooks; // by lower-case name, as of a schema version
};

class Statement {
public:
    // One statement: a text with a second statement after the first is refused, never cut short.
    Statement(SqliteDb& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const Variant& value); // 1-based, as SQLite counts
    void bindAll(const std::vector<Variant>& values);
    // True while a row is available.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    Variant column(int i) const;
    // SQLite's statement as it stands now, for what this class does not offer. The first step
    // may prepare the text again (another program dropped an index it names) and free the
    // statement it replaces, so the handle holds only until the next step(): take it again after
    // each step, never keep it across one.
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    void prepare(const QString& sql);
    // Once, for a text that names an index: planned without the clauses.
    void prepareWithoutIndexes(const QString& cause);

    SqliteDb& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    // For a text that names an index: as prepared, and the values bound, so that it can be
    // prepared again without the index where another program drops it before the first step.
    QString m_indexedText;
    std::vector<Variant> m_bound;
    bool m_stepped = false;
};

// Savepoints nest, so a write inside a caller's transaction needs no special case.
class Savepoint {
public:
    explicit Savepoint(SqliteDb& db);
    ~Savepoint(); // rolls back unless released
    void release();

private:
    SqliteDb& m_db;
    QString m_name;
    bool m_open = true;
};

// Dates are stored as local-time text "yyyy-MM-dd HH:mm:ss".
QString storedDateText(const QDateTime& value);
