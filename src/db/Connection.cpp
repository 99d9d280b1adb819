/*
 * Opens SQLite connections for the server and wraps their transactions and bulk reads in scoped
 * objects. ConnectionFactory turns a connection string's Initial Catalog into a file under the
 * server root and opens a Connection there, with the factory's setup function and shared notes.
 * ScopedTransaction begins when it is made and rolls back on leaving scope unless commit()
 * returned. Connection asks SQLite whether a transaction is open rather than keeping a flag of its
 * own.
 */
#include "db/Connection.h"

#include "runtime/RuntimeError.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

Connection::Connection(const QString& databasePath, const std::function<void(sqlite3*)>& setup, SqliteDb::Mode mode)
    : m_db(databasePath, mode)
{
    // Foreign keys are enforced per SQLite connection and are off by default, so every connection
    // turns them on before anything else runs on it.
    m_db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (setup)
        setup(m_db.handle());
}

void Connection::beginTrans()
{
    if (inTransaction())
        throwError(ErrorNumber::ProviderFailure, QStringLiteral("A transaction is already open on this connection."));
    // IMMEDIATE takes the write lock at once, so a database another connection is writing fails
    // here rather than at the first write inside the transaction.
    m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void Connection::commitTrans()
{
    if (!inTransaction())
        throwError(ErrorNumber::ProviderFailure, QStringLiteral("No transaction is open on this connection."));
    m_db.exec(QStringLiteral("COMMIT"));
}

void Connection::rollbackTrans()
{
    // SQLite may have rolled back already after a failed write; there is nothing left to undo then.
    if (inTransaction())
        m_db.exec(QStringLiteral("ROLLBACK"));
}

ScopedTransaction::ScopedTransaction(Connection& connection)
    : m_connection(connection)
{
    m_connection.beginTrans();
}

ScopedTransaction::~ScopedTransaction()
{
    if (!m_open)
        return;
    try {
        m_connection.rollbackTrans();
    } catch (const RuntimeError& e) {
        qCWarning(lcDatabase).noquote() << "A transaction could not be rolled back:" << databaseCause(e);
    }
}

void ScopedTransaction::commit()
{
    if (!m_open)
        throwError(ErrorNumber::ProviderFailure, QStringLiteral("No transaction is open on this connection."));
    m_connection.commitTrans();
    // Cleared only after a commit that returned: a commit that throws leaves it set, so the
    // destructor rolls back.
    m_open = false;
}

void ScopedTransaction::rollback()
{
    if (!m_open)
        return;
    // Cleared before the rollback, so a rollback that throws is not tried again by the destructor.
    m_open = false;
    m_connection.rollbackTrans();
}

namespace {
// SQLite keeps the map within its own compiled limit.
constexpr qint64 kMemoryMapLimit = qint64(1) << 40;
} // namespace

BulkRead::BulkRead(Connection& connection)
    : m_connection(connection)
{
    // Only the outermost BulkRead sets the map. The count goes up even when setting it fails, so
    // the matching destructor still counts it down.
    if (m_connection.m_bulkReads++ == 0) {
        try {
            m_connection.m_db.setMemoryMapLimit(kMemoryMapLimit);
        } catch (const RuntimeError& e) {
            // Reads still work through the page cache, only slower.
            qCWarning(lcDatabase).noquote() << "Reads go without a memory map:" << databaseCause(e);
        }
    }
}

BulkRead::~BulkRead()
{
    // Only the last one to go sets the limit back to zero, which turns memory mapping off.
    if (--m_connection.m_bulkReads == 0) {
        try {
            m_connection.m_db.setMemoryMapLimit(0);
        } catch (const RuntimeError& e) {
            qCWarning(lcDatabase).noquote() << "The memory map could not be given up:" << databaseCause(e);
        }
    }
}

ConnectionFactory::ConnectionFactory(const QString& serverRoot, std::function<void(sqlite3*)> setup)
    : m_serverRoot(serverRoot),
      m_setup(std::move(setup))
{
}

QString ConnectionFactory::connectionStringFor(const QString& serverName)
{
    return QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                          "Initial Catalog=TalvoDb;Data Source=")
           + serverName;
}

QString ConnectionFactory::databasePath(const QString& connectionString) const
{
    QString catalog;
    for (const QString& part : connectionString.split(QLatin1Char(';'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // eq > 0 skips parts with no name before '='. The name is matched trimmed and in any case,
        // and a later Initial Catalog overrides an earlier one.
        if (eq > 0 && part.left(eq).trimmed().compare(QLatin1String("Initial Catalog"), Qt::CaseInsensitive) == 0)
            catalog = part.mid(eq + 1).trimmed();
    }
    // A catalog name is a plain name; anything that could leave the server root is refused.
    if (catalog.isEmpty() || catalog.contains(QLatin1Char('/')) || catalog.contains(QLatin1Char('\\'))
        || catalog.contains(QLatin1String("..")))
        throwError(ErrorNumber::ProviderFailure, QStringLiteral("Invalid connection string attribute: Initial Catalog"));
    // For "Initial Catalog=TalvoDb;Data Source=X" this gives <root>/TalvoDb.sqlite3.
    return QDir(m_serverRoot).filePath(catalog + QStringLiteral(".sqlite3"));
}

std::shared_ptr<Connection> ConnectionFactory::open(const QString& connectionString, SqliteDb::Mode mode) const
{
    const QString path = databasePath(connectionString);
    // A missing file is reported as a failed login naming the catalog, with SQLITE_CANTOPEN and
    // the path, before any connection is made.
    if (!QFileInfo(path).isFile())
        throw DatabaseError(QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                                .arg(QFileInfo(path).completeBaseName()),
                            SQLITE_CANTOPEN, path);
    auto connection = std::make_shared<Connection>(path, m_setup, mode);
    // Gives the connection the factory's notes, so what its connections log is told once across
    // all of them.
    connection->db().shareNotes(m_notes);
    return connection;
}
