/*
 * Reads every row of a stepped SQLite statement into a compact RowStore, keeping each column's
 * name and whether its declared type marks it as a date. Cells come back as Variants. Text in a
 * date column is presented as a date when it parses, and normalized applies the same rule to
 * incoming values but rejects text that does not parse. Rows are overwritten or appended through
 * write and flagged deleted without being removed, so row numbers stay stable. Each read takes a
 * process-wide load number.
 */
#include "db/RecordsetRows.h"

#include "db/Sqlite.h"
#include "runtime/RuntimeError.h"

#include <atomic>
#include <sqlite3.h>

namespace {

// Atomic, so reads running at the same time each still get a distinct number.
std::atomic<quint64> g_loads{0};

} // namespace

RecordsetRows RecordsetRows::read(Statement& st, size_t expectedBytes)
{
    RecordsetRows rows;
    const int columnCount = st.columnCount();
    rows.m_columns.reserve(size_t(columnCount));
    for (int c = 0; c < columnCount; ++c) {
        Column column;
        column.name = st.columnName(c);
        // sqlite3_column_decltype gives null for an expression column, which then never counts as
        // a date.
        const char* declared = sqlite3_column_decltype(st.handle(), c);
        const QByteArray type = QByteArray(declared ? declared : "").toUpper();
        // Matched anywhere in the type name, so DATE, DATETIME and TIMESTAMP all set the flag.
        column.isDate = type.contains("DATE") || type.contains("TIME");
        // A lookup by name finds the first of two equal names.
        const QString key = column.name.toLower();
        if (!rows.m_columnByName.contains(key))
            rows.m_columnByName.insert(key, c);
        rows.m_columns.push_back(std::move(column));
    }

    RowStore& store = rows.m_store;
    store = RowStore(columnCount, expectedBytes);
    while (st.step()) {
        // Taken after each step: the first may prepare the statement again and free the old one.
        sqlite3_stmt* const h = st.handle();
        RowStore::Word* out = store.appendRow();
        for (int c = 0; c < columnCount; ++c) {
            switch (sqlite3_column_type(h, c)) {
            case SQLITE_INTEGER:
                out[c] = store.integer(sqlite3_column_int64(h, c));
                break;
            case SQLITE_FLOAT:
                out[c] = store.real(sqlite3_column_double(h, c));
                break;
            case SQLITE_TEXT: {
                const char* data = reinterpret_cast<const char*>(sqlite3_column_text(h, c));
                out[c] = store.text(data, size_t(sqlite3_column_bytes(h, c)));
                break;
            }
            case SQLITE_BLOB: {
                const char* data = static_cast<const char*>(sqlite3_column_blob(h, c));
                out[c] = store.blob(data, size_t(sqlite3_column_bytes(h, c)));
                break;
            }
            // SQLITE_NULL lands here.
            default:
                out[c] = RowStore::kNull;
                break;
            }
        }
    }
    // One clear flag per row read; write and markDeleted keep the flags in step with the store.
    rows.m_deleted.assign(size_t(store.rowCount()), false);
    // Pre-increment, so the first load is numbered 1.
    rows.m_loadNumber = ++g_loads;
    return rows;
}

void RecordsetRows::releaseCells()
{
    // The column list and name maps are kept, so columnIndex still resolves names after the cells
    // are dropped.
    m_store = RowStore();
    m_deleted.clear();
    m_deleted.shrink_to_fit();
    m_deletedCount = 0;
}

int RecordsetRows::columnIndex(const QString& name) const
{
    // Callers name the same few columns again and again, each time spelt the same way.
    const auto known = m_columnBySpelling.constFind(name);
    if (known != m_columnBySpelling.cend())
        return *known;
    // A miss is not cached: an unknown name is lowered on every call and gives -1.
    const int c = m_columnByName.value(name.toLower(), -1);
    if (c >= 0)
        m_columnBySpelling.insert(name, c);
    return c;
}

int RecordsetRows::requireColumn(const QString& name) const
{
    const int c = columnIndex(name);
    requireColumn(c);
    return c;
}

void RecordsetRows::requireColumn(int c) const
{
    if (c < 0 || c >= columnCount())
        throwError(ErrorNumber::ItemNotFound,
                   QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
}

Variant RecordsetRows::value(int row, int column) const
{
    const Cell c = cell(row, column);
    switch (c.kind) {
    case Cell::Integer:
        return Variant(c.integer);
    case Cell::Double:
        return Variant(c.real);
    case Cell::Text:
        // Only text goes through presented; a date stored as a number stays a number.
        return presented(column, Variant(QString::fromUtf8(c.data, c.length)));
    case Cell::Blob:
        return Variant(QByteArray(c.data, c.length));
    case Cell::Null:
        break;
    }
    return Variant::null();
}

Variant RecordsetRows::presented(int column, const Variant& stored) const
{
    if (m_columns[size_t(column)].isDate && stored.type() == Variant::Type::Text) {
        const QDateTime date = parseDateText(stored.toText());
        if (date.isValid())
            return Variant(date);
    }
    return stored;
}

Variant RecordsetRows::normalized(int column, const Variant& value) const
{
    if (value.isEmpty())
        return Variant::null();
    if (m_columns[size_t(column)].isDate && value.type() == Variant::Type::Text) {
        const QDateTime date = parseDateText(value.toText());
        if (!date.isValid())
            throwError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
        return Variant(date);
    }
    return value;
}

void RecordsetRows::write(int row, const std::vector<Variant>& values)
{
    // A row equal to the row count appends a new row whose deleted flag is clear.
    if (row == rowCount()) {
        m_store.appendRow();
        m_deleted.push_back(false);
    }
    for (size_t c = 0; c < m_columns.size(); ++c)
        m_store.row(row)[c] = m_store.value(c < values.size() ? values[c] : Variant::null());
}

void RecordsetRows::markDeleted(int row)
{
    m_deleted[size_t(row)] = true;
    ++m_deletedCount;
}
