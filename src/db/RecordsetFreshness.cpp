/*
 * Tells whether a recordset's rows still match the database by comparing SQLite's data version,
 * total change count and the per-table change stamp with values taken before the rows were read. A
 * caller takes countersBeforeRead, reads the rows, then passes those counters to rowsRead.
 * changedSinceRead compares against them later, and when only other tables changed it moves the
 * cheap counters forward. refreshChangedRows patches up to 64 journaled rows of a single-table
 * source through the indexes, or gives up for a full read. Own writes use unchangedSinceRead,
 * ownWrite and adopt, and markStale forces the next full read.
 */
#include "db/RecordsetFreshness.h"

#include "db/ComparisonKey.h"
#include "db/RecordsetIndexes.h"
#include "db/RecordsetRows.h"
#include "db/RecordsetSource.h"
#include "db/Sqlite.h"

RecordsetFreshness::RecordsetFreshness(const RecordsetSource& source, RecordsetRows& rows, RecordsetIndexes& indexes)
    : m_source(source),
      m_rows(rows),
      m_indexes(indexes)
{
}

RecordsetFreshness::Counters RecordsetFreshness::countersBeforeRead() const
{
    SqliteDb& db = m_source.db();
    Counters counters;
    counters.dataVersion = db.dataVersion();
    counters.totalChanges = db.totalChanges();
    counters.tables = ChangeTracking::tablesReadBy(db, m_source.text());
    // The tables read before stay the tables read, but for a schema change, which the stamp sees.
    counters.stamp = ChangeTracking::stamp(db, counters.tables, counters.tables == m_read.tables ? m_read.stamp : std::nullopt);
    counters.rowChange = ChangeTracking::lastRowChange(db);
    return counters;
}

void RecordsetFreshness::rowsRead(Counters counters)
{
    m_read = std::move(counters);
    // A full read replaces every row, so an earlier markStale no longer applies.
    m_stale = false;
}

bool RecordsetFreshness::changedSinceRead()
{
    // Deleted rows stay flagged in the row store rather than removed, so any deletion means the
    // next requery must read again.
    if (m_stale || m_rows.deletedCount() != 0)
        return true;
    SqliteDb& db = m_source.db();
    const qint64 dataVersion = db.dataVersion();
    const qint64 totalChanges = db.totalChanges();
    // Rows read while nothing has been written anywhere are still the database's rows.
    if (dataVersion == m_read.dataVersion && totalChanges == m_read.totalChanges)
        return false;
    // Something was written somewhere; the counters tell whether it touched this source.
    if (!m_read.stamp || ChangeTracking::stamp(db, m_read.tables, m_read.stamp) != m_read.stamp)
        return true;
    // Unchanged as of the versions taken before the counters were read: a later change moves them.
    m_read.dataVersion = dataVersion;
    m_read.totalChanges = totalChanges;
    return false;
}

bool RecordsetFreshness::refreshChangedRows()
{
    try {
        return refreshFewChangedRows();
    } catch (const RuntimeError& e) {
        // Only a shortcut: the requery reads everything and tells what fails there.
        qCDebug(lcDatabase).noquote() << "Rows changed elsewhere could not be read again in place; all are read again:"
                                      << databaseCause(e);
        return false;
    }
}

bool RecordsetFreshness::refreshFewChangedRows()
{
    constexpr int kMostRowsRefreshed = 64;
    const QString& keyName = m_source.keyColumn();
    // Only a single-table source with a key column, a stamp and a journal position from its last
    // read can be patched; anything else is left to a full read.
    if (m_stale || m_rows.deletedCount() != 0 || !m_read.rowChange || !m_read.stamp || m_read.tables.size() != 1
        || keyName.isEmpty())
        return false;
    const int keyColumn = m_rows.columnIndex(keyName);
    if (keyColumn < 0)
        return false;
    SqliteDb& db = m_source.db();
    const qint64 dataVersion = db.dataVersion();
    const qint64 totalChanges = db.totalChanges();
    // Taken before the journal: a change landing in between is read now and again next time.
    const std::optional<ChangeTracking::Stamp> stamp = ChangeTracking::stamp(db, m_read.tables, m_read.stamp);
    // A schema change may alter the columns or their meaning, so it is never patched in place.
    if (!stamp || stamp->schemaVersion != m_read.stamp->schemaVersion)
        return false;
    const std::optional<ChangeTracking::ChangedRows> changed =
        ChangeTracking::rowsChangedSince(db, m_read.tables.first(), keyName, *m_read.rowChange, kMostRowsRefreshed);
    // No result from the journal leaves every row to a full read.
    if (!changed)
        return false;

    std::vector<int> ordering;
    for (const QString& name : m_source.options().orderedBy)
        ordering.push_back(m_rows.columnIndex(name));
    std::vector<std::pair<int, std::vector<Variant>>> rows;
    for (const QString& key : changed->keys) {
        const std::optional<QByteArray> wanted = ComparisonKey::ofValue(Variant(key));
        const std::vector<int> candidates = wanted ? m_indexes.lookup(keyColumn, ComparisonKey::view(*wanted)) : std::vector<int>();
        // Zero candidates means a key not in the rows read, possibly a new row; several mean the
        // key is not unique here. Either could change rows' places.
        if (candidates.size() != 1)
            return false;
        std::vector<Variant> values = m_source.readRow(Variant(key));
        // A short or empty row means the row left the source, which also changes rows' places.
        if (values.size() != size_t(m_rows.columnCount()))
            return false;
        // An ordering column missing from the rows (index -1) or read differently would move the
        // row, so it is compared as presented, turning date text into the stored date value.
        for (const int c : ordering)
            if (c < 0 || m_rows.presented(c, values[size_t(c)]) != m_rows.value(candidates.front(), c))
                return false;
        rows.emplace_back(candidates.front(), std::move(values));
    }
    // Nothing is written until every key has passed, so a refusal partway leaves all rows
    // untouched.
    for (const auto& [row, values] : rows)
        m_indexes.writeRow(row, values);
    m_read.stamp = stamp;
    m_read.rowChange = changed->last;
    m_read.dataVersion = dataVersion;
    m_read.totalChanges = totalChanges;
    return true;
}

bool RecordsetFreshness::unchangedSinceRead() const
{
    // A missing stamp counts as changed, because there is nothing to compare against.
    return m_read.stamp && ChangeTracking::stamp(m_source.db(), m_read.tables, m_read.stamp) == m_read.stamp;
}

RecordsetFreshness::OwnWrite RecordsetFreshness::ownWrite() const
{
    SqliteDb& db = m_source.db();
    return {ChangeTracking::stamp(db, m_read.tables, m_read.stamp), ChangeTracking::lastRowChange(db)};
}

void RecordsetFreshness::adopt(const OwnWrite& write)
{
    // A stale recordset stays stale until a full read. A write with no stamp keeps the old
    // counters, which then differ from the database and make the next check read again.
    if (m_stale || !write.stamp)
        return;
    m_read.stamp = write.stamp;
    m_read.rowChange = write.rowChange;
}
