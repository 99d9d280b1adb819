#include "db/RecordsetPosition.h"

#include "runtime/RuntimeError.h"

#include <utility>

namespace {

bool sameKey(const Variant& a, const Variant& b)
{
    return !a.isNull() && !b.isNull() && a.textOrEmpty().compare(b.textOrEmpty(), Qt::CaseInsensitive) == 0;
}

} // namespace

RecordsetPosition::RecordsetPosition(Recordset& rs, const QString& keyColumn)
    : m_rs(rs),
      m_keyColumn(keyColumn)
{
    if (m_rs.isOpen() && !m_rs.isEOF() && !m_rs.isBOF()) {
        m_bookmark = m_rs.bookmark();
        m_key = m_rs.field(m_keyColumn);
    }
}

RecordsetPosition::RecordsetPosition(RecordsetPosition&& other) noexcept
    : m_rs(other.m_rs),
      m_keyColumn(std::move(other.m_keyColumn)),
      m_bookmark(std::move(other.m_bookmark)),
      m_key(std::move(other.m_key)),
      m_pending(std::exchange(other.m_pending, false))
{
}

RecordsetPosition::~RecordsetPosition()
{
    if (!m_pending)
        return;
    try {
        putBack();
    } catch (...) {
        // nowhere to tell it at a scope's end
    }
}

void RecordsetPosition::restore()
{
    // Once, whatever comes of it: a failure told here is not tried again at the scope's end.
    m_pending = false;
    putBack();
}

void RecordsetPosition::putBack()
{
    if (!m_rs.isOpen())
        return;
    if (!m_bookmark) {
        if (!m_rs.isEOF()) {
            m_rs.moveLast();
            if (!m_rs.isEOF())
                m_rs.moveNext();
        }
        return;
    }
    try {
        m_rs.setBookmark(*m_bookmark);
        if (sameKey(m_rs.field(m_keyColumn), m_key))
            return;
    } catch (const RuntimeError&) {
        // the rows were read anew: the bookmark names no row any more
    }
    m_rs.moveFirst();
    m_rs.find(m_keyColumn, m_key);
}
