#pragma once

#include "db/Recordset.h"

#include <QString>
#include <optional>

// Where a recordset stands, so that it can be put back after lookups moved it: on its row, or
// past its end when it had no current row. A requery in between may have read the rows anew;
// the row is then found again by its key, and a row that is gone leaves the recordset at its end.
//
// It puts the recordset back itself when it goes out of scope, also when a step threw, unless a
// caller already did (restore): a failure there has nowhere to go and is let go. A caller that
// must put it back earlier, or tell a failure, restores by hand; that is then the one restore.
class RecordsetPosition {
public:
    RecordsetPosition(Recordset& rs, const QString& keyColumn);
    ~RecordsetPosition();
    RecordsetPosition(RecordsetPosition&& other) noexcept;
    RecordsetPosition(const RecordsetPosition&) = delete;
    RecordsetPosition& operator=(const RecordsetPosition&) = delete;
    RecordsetPosition& operator=(RecordsetPosition&&) = delete;

    bool onRow() const { return m_bookmark.has_value(); }
    void restore();

private:
    void putBack();

    Recordset& m_rs;
    QString m_keyColumn;
    std::optional<Recordset::Bookmark> m_bookmark;
    Variant m_key;
    bool m_pending = true; // not put back yet
};
