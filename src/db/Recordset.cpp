/*
 * Puts the recordset's parts together: most public calls check that it is open and hand the work
 * to the source, rows, indexes, view, writer, freshness check or shown values. Opening and
 * requerying go through load(), which reads a whole new set of rows. Only then does it reset the
 * indexes, cancel any edit and hand the read's change counters to the freshness check. Marks of
 * what the user was shown are kept by the row's key, not its number, so they follow a row found
 * again by its key column.
 */
#include "db/Recordset.h"

#include "db/ComparisonKey.h"
#include "db/Connection.h"
#include "db/Sqlite.h"
#include "runtime/RuntimeError.h"

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void Recordset::open(const QString& source, std::shared_ptr<Connection> connection, const Options& options)
{
    if (m_open)
        throwError(ErrorNumber::ProviderFailure, QStringLiteral("Operation is not allowed when the object is open."));
    if (!connection)
        throwError(ErrorNumber::ProviderFailure, QStringLiteral("The connection cannot be used to perform this operation."));
    m_source.open(source, std::move(connection), options);
    // The view is reset before the load and restarted only once the rows are read and the
    // recordset counts as open.
    m_view.reset();
    try {
        load();
    } catch (...) {
        m_source.close();
        throw;
    }
    m_open = true;
    m_view.restart();
}

void Recordset::close()
{
    requireOpen();
    // Goes false first, so the recordset counts as closed even when a later step throws.
    m_open = false;
    m_writer.cancel();
    m_view.clear();
    m_shown.clear();
    m_rows.releaseCells();
    m_indexes.clear();
    m_source.close();
}

void Recordset::load()
{
    // The memory map lasts for this read only. A load inside another BulkRead on the same
    // connection keeps the outer one's map.
    const BulkRead bulk(*m_source.connection());
    // Taken before the statement runs and given to the freshness check only after the read is
    // whole, so a failed read leaves the earlier counters in place.
    RecordsetFreshness::Counters counters = m_freshness.countersBeforeRead();
    Statement st(m_source.db(), m_source.text());
    // Read into rows of their own: the rows held so far stay as they are until this read is whole.
    m_rows = RecordsetRows::read(st, m_rows.bytesTaken());
    // The indexes and any edit refer to the old rows, so both are dropped once the new rows are
    // in.
    m_indexes.reset();
    m_writer.cancel();
    m_freshness.rowsRead(std::move(counters));
}

bool Recordset::changedSinceRead()
{
    requireOpen();
    return m_freshness.changedSinceRead();
}

void Recordset::requery(Reading reading)
{
    requireOpen();
    // Any pending edit is dropped first, even when the requery then fails.
    m_writer.cancel();
    // Kept so that a requery that found nothing changed can stand on the same row again.
    const int previousRow = m_view.currentRow();
    try {
        // With WhereChanged and no change, nothing is read and the view returns to the previous
        // row. With a change, the changed rows are refreshed in place, and the whole source is
        // read again only when that refresh cannot be done. Everything always reads again. Every
        // case but the first restarts at -1.
        const bool unchanged = reading == Reading::WhereChanged && !changedSinceRead();
        if (reading == Reading::Everything || (!unchanged && !m_freshness.refreshChangedRows()))
            load(); // a failure leaves rows, view and position as they were
        m_view.restart(unchanged ? previousRow : -1);
    } catch (const RuntimeError& e) {
        // Many callers go on with the rows they have; the log is where the administrator learns why.
        qCWarning(lcDatabase).noquote() << "A requery failed and kept the rows read before:" << source() << "-" << databaseCause(e);
        throw;
    }
}

void Recordset::requireOpen() const
{
    if (!m_open)
        throwError(ErrorNumber::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
}

void Recordset::move(RecordsetView::Move to)
{
    requireOpen();
    m_view.move(to);
}

bool Recordset::isEOF() const
{
    requireOpen();
    return m_view.isEOF();
}

bool Recordset::isBOF() const
{
    requireOpen();
    return m_view.isBOF();
}

int Recordset::recordCount() const
{
    requireOpen();
    return m_view.count();
}

bool Recordset::find(const QString& column, const Variant& value)
{
    requireOpen();
    return m_view.find(column, value);
}

void Recordset::moveToKey(const QString& column, const Variant& value)
{
    // find() leaves the recordset past its last row when no row matches, and field() then raises
    // there; that is how a missing key is reported.
    moveFirst();
    find(column, value);
    field(column);
}

void Recordset::setFilter(const std::vector<Criterion>& criteria)
{
    requireOpen();
    m_view.setFilter(criteria);
}

void Recordset::setSort(const QString& sort)
{
    requireOpen();
    m_view.setSort(sort);
}

Recordset::Bookmark Recordset::bookmark() const
{
    requireOpen();
    return m_view.bookmark();
}

void Recordset::setBookmark(const Bookmark& bookmark)
{
    requireOpen();
    m_view.setBookmark(bookmark);
}

std::optional<QByteArray> Recordset::keyOf(const Variant& value)
{
    return ComparisonKey::ofValue(value);
}

bool Recordset::keyAt(int row, int column, std::string& key) const
{
    const RowStore::Cell c = m_rows.cell(row, column);
    // Cleared first, so a Null cell leaves the key empty as well as returning false.
    key.clear();
    if (c.kind == RowStore::Cell::Null)
        return false;
    ComparisonKey::append(key, c);
    return true;
}

std::vector<int> Recordset::rowsWithKey(int column, std::string_view key)
{
    requireOpen();
    return m_indexes.rowsWithKey(column, key);
}

Recordset::KeyCursor Recordset::keyCursor(int column)
{
    requireOpen();
    return m_indexes.keyCursor(column);
}

QString Recordset::fieldName(int index) const
{
    m_rows.requireColumn(index);
    return m_rows.column(index).name;
}

Variant Recordset::field(const QString& name) const
{
    requireOpen();
    return field(m_rows.requireColumn(name));
}

Variant Recordset::field(int index) const
{
    requireOpen();
    m_rows.requireColumn(index);
    // A value being edited is returned in place of the stored one.
    if (std::optional<Variant> edited = m_writer.editedValue(index))
        return *std::move(edited);
    return m_rows.value(m_view.requireCurrentRow(), index);
}

void Recordset::setField(const QString& name, const Variant& value)
{
    requireOpen();
    m_writer.setField(name, value);
}

void Recordset::addNew()
{
    requireOpen();
    m_writer.addNew();
}

void Recordset::requireOwner(const QString& table, const QString& keyColumn, const Variant& key)
{
    requireOpen();
    m_writer.requireNamed({table, keyColumn, key, NamedAs::Owner});
}

void Recordset::requireReferenced(const QString& table, const QString& keyColumn, const Variant& key)
{
    requireOpen();
    m_writer.requireNamed({table, keyColumn, key, NamedAs::Chosen});
}

void Recordset::update(Unmarked unmarked)
{
    requireOpen();
    m_writer.update(unmarked);
}

void Recordset::deleteCurrent()
{
    requireOpen();
    m_writer.deleteCurrent();
}

void Recordset::setJoinedColumnWriter(const QString& column, JoinedColumnWriter writer)
{
    m_writer.setJoinedColumnWriter(column, std::move(writer));
}

QByteArray Recordset::rowKey(int row) const
{
    const int keyColumn = m_rows.columnIndex(m_source.keyColumn());
    if (keyColumn < 0)
        return QByteArray();
    // A Null key also gives an empty key, so such a row counts as having none.
    return ComparisonKey::ofValue(m_rows.value(row, keyColumn)).value_or(QByteArray());
}

void Recordset::markRowShown(int row, const QStringList& columns)
{
    const QByteArray key = rowKey(row);
    // Rows without a key, and deleted rows, get no marks, since marks are found again only by key.
    if (key.isEmpty() || m_rows.isDeleted(row))
        return;
    if (columns.isEmpty()) {
        for (int c = 0; c < m_rows.columnCount(); ++c)
            m_shown.mark(key, c, m_rows.value(row, c));
        return;
    }
    for (const QString& name : columns) {
        const int c = m_rows.requireColumn(name);
        m_shown.mark(key, c, m_rows.value(row, c));
    }
}

void Recordset::markShown(const QStringList& columns)
{
    requireOpen();
    markRowShown(m_view.requireCurrentRow(), columns);
}

void Recordset::markShown(const Variant& key, const QStringList& columns)
{
    requireOpen();
    // Without a key column nothing is marked. Otherwise every row holding the key is marked,
    // through markShownWhere.
    if (m_rows.columnIndex(m_source.keyColumn()) >= 0)
        markShownWhere(m_source.keyColumn(), key, columns);
}

void Recordset::markShownAs(const Variant& key, const QString& column, const Variant& value)
{
    requireOpen();
    const int c = m_rows.requireColumn(column);
    // The value is normalized for the column first; a Null key marks nothing.
    if (const std::optional<QByteArray> rowKey = ComparisonKey::ofValue(key))
        m_shown.mark(*rowKey, c, m_rows.normalized(c, value));
}

void Recordset::markShownWhere(const QString& column, const Variant& value, const QStringList& columns)
{
    requireOpen();
    const int c = m_rows.requireColumn(column);
    const std::optional<QByteArray> wanted = ComparisonKey::ofValue(value);
    if (!wanted)
        return;
    // The lookup goes through the column's index, not the view, so the filter and the current row
    // play no part.
    for (const int row : m_indexes.lookup(c, ComparisonKey::view(*wanted)))
        markRowShown(row, columns);
}

void Recordset::showStored(const QStringList& columns, const std::function<void()>& put)
{
    requireOpen();
    // The row is taken before put() runs and marked after it, so the mark is made against that
    // same row.
    const int row = m_view.requireCurrentRow();
    put();
    markRowShown(row, columns);
}

Variant Recordset::shownField(const QString& name) const
{
    requireOpen();
    const int c = m_rows.requireColumn(name);
    const int row = m_view.requireCurrentRow();
    // A value marked shown for the row's key wins over the stored value.
    if (std::optional<Variant> shown = m_shown.value(rowKey(row), c))
        return *std::move(shown);
    return m_rows.value(row, c);
}
