#pragma once

#include "runtime/Variant.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class Connection;
class RecordsetFreshness;
class RecordsetIndexes;
class RecordsetRows;
class RecordsetShown;
class RecordsetSource;
class RecordsetView;
class SqliteDb;

// How a write refuses when what it would replace changed since it was read ("Row cannot be
// located for updating..."): the recordsets' optimistic updates, and writers that check their
// rows themselves, so that another program's change is never overwritten without a word.
[[noreturn]] void rowCannotBeLocated();
// The same for a writer's own statement that changed fewer rows than it meant to: a trigger of
// another program ignored it, and nothing may be reported as stored.
void requireRowsChanged(int changed, int meant = 1);

// Whether the table holds a row with the key.
bool rowExists(SqliteDb& db, const QString& table, const QString& keyColumn, const Variant& key);
// How a row names another object: as the object it belongs to (its owner), or as one the user
// chose for it (a destination, an owner, a recipient, a schedule). The refusal says which is gone.
enum class NamedAs { Owner, Chosen };
// A write whose row names an object stores nothing once another program deleted that object:
// called inside the write's transaction, before it writes, it raises the refusal when the table
// holds no row with the key. So no row is ever written for an object that is gone, where nothing
// would find it again (a number handed out twice, a link that leads nowhere).
void requireObjectExists(SqliteDb& db, const QString& table, const QString& keyColumn, const Variant& key,
                         NamedAs namedAs = NamedAs::Owner);

// How the database log's debug line begins when an update checks a column against the value read
// because no window marked what the user was shown of it; the table and column follow.
inline constexpr char kUnmarkedCheck[] = "An update is checked against the value read, not a value shown: ";

// A recordset's writes: the edit of the current row or of a new one, written to the write
// target at once at update, inside a savepoint, the row then read back as the database shows
// it. Rows are found in the target by the key column. Updates are optimistic: the columns
// written must still hold what the user was shown of them (RecordsetShown), or, where no window
// marked that, what was read. A write that changed nothing (a trigger of another program ignored
// it) is refused the same way, never reported as stored, even where the value written is the one
// stored: a table's write by the rows SQLite counts as the statement's, a view's by the rows its
// triggers changed, a joined column's by its writer's statements.
class RecordsetWriter {
public:
    // Writes a column that the write target does not hold (a joined column) for the current row.
    // Runs inside the update's savepoint; `row` reads the row's values after the change. A column
    // with a writer always goes through it, on update and on insert alike. Returns whether its own
    // statements stored the value, as their change counts tell: the source may not show the row it
    // wrote, so the write is judged by the writer, not by the row read back.
    using JoinedColumnWriter =
        std::function<bool(Connection&, const std::function<Variant(const QString&)>& row, const Variant& value)>;

    RecordsetWriter(const RecordsetSource& source, RecordsetRows& rows, RecordsetIndexes& indexes, RecordsetView& view,
                    RecordsetFreshness& freshness, RecordsetShown& shown);

    void setJoinedColumnWriter(const QString& column, JoinedColumnWriter writer);

    bool editInProgress() const { return m_edit.has_value(); }
    // What the edit shows for a column: the value set, Null for the unset columns of a new row,
    // nothing when the row's own value shows.
    std::optional<Variant> editedValue(int column) const;
    void setField(const QString& column, const Variant& value);
    void addNew();
    // An object the row being edited names, by its table's key: the update that follows writes
    // only while every object named so exists (requireObjectExists).
    struct NamedObject {
        QString table;
        QString keyColumn;
        Variant key;
        NamedAs namedAs = NamedAs::Owner;
    };
    void requireNamed(NamedObject object);
    void cancel() { m_edit.reset(); }
    // Whether a written column that no window marked shown is a slip, reported on the database
    // log, or what the writer means: a row whose editor checks it itself. A write whose intent
    // holds whatever the written columns held (lock all keys) checks none of them: the row must
    // still be there, and the columns it does not write stay as another program left them.
    enum class Unmarked { Reported, Expected, Unchecked };
    // Succeeds when the database took the change, even if reading the row back afterwards
    // fails: the row then shows what was written and is read again at the next requery.
    void update(Unmarked unmarked = Unmarked::Reported);
    void deleteCurrent();

private:
    struct Edit {
        int row = -1; // -1: a new row being added
        std::vector<std::optional<Variant>> values;
        std::vector<NamedObject> named;
    };
    // What one update or insert writes: target columns, and joined columns through their writers.
    struct WritePlan {
        QStringList columns; // quoted
        std::vector<Variant> values;
        std::vector<std::pair<int, Variant>> joined;
    };

    void requireWritable() const;
    void requireNamedExist(const Edit& edit) const;
    void requireKeyColumn() const;
    Edit newEdit(int row) const;
    WritePlan planWrite(const Edit& edit, const QString& target) const;
    // Raises the refusal when a writer stored nothing.
    void writeJoinedColumns(const WritePlan& plan, const Edit& edit);
    void insertRow(Edit& edit);
    void updateRow(const Edit& edit, Unmarked unmarked);
    bool changesRowOrder(const Edit& edit) const;
    // A view's triggers changed rows, but perhaps not all it was asked to: the row read back inside
    // the write tells, every column written through the view must have changed or hold the value
    // written. Raises the refusal otherwise.
    void requireStored(const Edit& edit, const Variant& key, const std::vector<Variant>& before,
                       const std::vector<Variant>& after) const;
    // Whether the row with the key holds the edit's values in the columns; nothing when the
    // source does not show the row.
    std::optional<bool> holdsWritten(const Variant& key, const std::vector<int>& columns, const Edit& edit) const;
    bool isJoined(int column) const;
    // `readBack`: the row as read inside the write, when it was.
    void refreshWrittenRow(int row, const Variant& key, const Edit& edit, std::optional<std::vector<Variant>> readBack = {});
    void resyncRow(int row, const Variant& key);
    // What the check compares a written column with: the value shown, else the value read.
    Variant reference(int row, const QByteArray& rowKey, int column, Unmarked unmarked) const;
    // The written columns now show the row's values: the editor shows what was written, or, after
    // a refusal, what is stored.
    void followShown(int row, const QByteArray& rowKey, const Edit& edit);

    const RecordsetSource& m_source;
    RecordsetRows& m_rows;
    RecordsetIndexes& m_indexes;
    RecordsetView& m_view;
    RecordsetFreshness& m_freshness;
    RecordsetShown& m_shown;
    QHash<QString, JoinedColumnWriter> m_joinedWriters; // by lower-case column name
    std::optional<Edit> m_edit;
};
