#include "db/Sqlite.h"

#include "db/Connection.h"
#include "db/Query.h"
#include "db/RecordsetRows.h"
#include "fixtures/DatabaseLog.h"
#include "fixtures/FixtureSite.h"
#include "runtime/RuntimeError.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>

namespace {

// A text with a second statement must never run only its first one: "UPDATE ...; DELETE ..."
// would report success for half of what it says.
TEST(Statement, RefusesATextWithASecondStatement)
{
    QTemporaryDir dir;
    SqliteDb db(dir.filePath("s.sqlite3"), SqliteDb::Mode::Create);
    db.exec("CREATE TABLE T(A INTEGER); INSERT INTO T VALUES (1), (2);");

    const char* refused[] = {
        "UPDATE T SET A = 5; DELETE FROM T",
        "UPDATE T SET A = 5;DELETE FROM T;",
        "UPDATE T SET A = 5; -- then\n DELETE FROM T",
        "UPDATE T SET A = 5; not even SQL",
    };
    for (const char* sql : refused) {
        try {
            db.execute(sql);
            ADD_FAILURE() << sql << " ran";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.number(), ErrorNumber::ProviderFailure) << sql;
            EXPECT_TRUE(e.description().startsWith("The command text holds more than one statement")) << sql;
        }
        EXPECT_EQ(db.scalar("SELECT group_concat(A) FROM T").toText(), "1,2") << sql;
    }

    // Blanks, comments and empty statements after the one statement are no second statement.
    const char* accepted[] = {"UPDATE T SET A = A + 1;", "UPDATE T SET A = A + 1 ;  \n", "UPDATE T SET A = A + 1; -- done",
                              "UPDATE T SET A = A + 1;;", "UPDATE T SET A = A + 1 /* done */"};
    for (const char* sql : accepted)
        EXPECT_EQ(db.execute(sql), 2) << sql;
    EXPECT_EQ(db.scalar("SELECT group_concat(A) FROM T").toText(), "6,7");
}

TEST(Statement, AFailureCarriesSQLitesCodeAndFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.sqlite3");
    SqliteDb db(path, SqliteDb::Mode::Create);
    db.exec("CREATE TABLE T(A INTEGER NOT NULL)");
    try {
        db.execute("INSERT INTO T VALUES (NULL)");
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.description(), "NOT NULL constraint failed: T.A"); // what the program shows stays SQLite's text
        EXPECT_EQ(e.sqliteCode(), 1299);                               // SQLITE_CONSTRAINT_NOTNULL
        EXPECT_EQ(e.file(), path);
        EXPECT_EQ(e.cause(), "NOT NULL constraint failed: T.A (SQLite code 1299: constraint failed) in " + path);
    }
    EXPECT_EQ(quoteIdentifier(R"(Odd"Name)"), R"("Odd""Name")");
}

// Another program may drop an index that a statement names after the statement was prepared and
// before its first step, when SQLite prepares it again: it then runs without the index, with its
// values bound as before.
TEST(Statement, AStatementPreparedWithAnIndexRunsWithoutItWhereItIsDroppedBeforeTheFirstStep)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.sqlite3");
    SqliteDb db(path, SqliteDb::Mode::Create);
    db.exec("CREATE TABLE T(A INTEGER, B TEXT); CREATE INDEX T_A ON T(A); INSERT INTO T VALUES (1, 'one'), (2, 'two');");
    db.expectIndex({"T_A", "T", {"A"}, {}});
    Statement st(db, "SELECT B FROM T INDEXED BY T_A WHERE A = ?");
    st.bind(1, Variant(2));
    SqliteDb other(path, SqliteDb::Mode::ReadWrite);
    other.exec("DROP INDEX T_A");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.column(0).toText(), "two");
    EXPECT_FALSE(st.step());
}

// The statement prepared again at the first step replaces the one prepared before it: every row
// is read through the new one (the old is freed, which the sanitizer build catches). The text
// SQLite holds after the read shows that the first step did prepare it again, in any build.
TEST(Statement, RowsAreReadWholeWhereTheFirstStepPreparesTheStatementAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.sqlite3");
    SqliteDb db(path, SqliteDb::Mode::Create);
    db.exec("CREATE TABLE T(A INTEGER, B TEXT); CREATE INDEX T_A ON T(A); "
            "INSERT INTO T VALUES (1, 'one'), (2, 'two'), (3, 'three');");
    db.expectIndex({"T_A", "T", {"A"}, {}});
    Statement st(db, "SELECT A, B FROM T INDEXED BY T_A WHERE A > 0");
    SqliteDb(path, SqliteDb::Mode::ReadWrite).exec("DROP INDEX T_A");
    const RecordsetRows rows = RecordsetRows::read(st, 0);
    EXPECT_EQ(QString::fromUtf8(sqlite3_sql(st.handle())), "SELECT A, B FROM T WHERE A > 0");
    ASSERT_EQ(rows.rowCount(), 3);
    const char* names[] = {"one", "two", "three"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(rows.value(r, 0), Variant(qint64(r + 1))) << r;
        EXPECT_EQ(rows.value(r, 1).toText(), names[r]) << r;
    }
}

// The search for an extension looks its digits up through this index once for each kind of
// object: its text names the index seven times.
const ExpectedIndex kDigitsIndex{"DTMFAccessID_Digits", "DTMFAccessID", {"DTMFAccessID"}, {}};

QString digitsLookUp(int timesNamed)
{
    if (timesNamed == 0)
        return "SELECT ParentObjectID FROM DTMFAccessID WHERE DTMFAccessID = ?1";
    return QStringList(timesNamed, "SELECT ParentObjectID FROM DTMFAccessID INDEXED BY DTMFAccessID_Digits WHERE DTMFAccessID = ?1")
        .join(" UNION ");
}

// Another program's lock (a backup, a bulk import) is no state of the index: a statement that
// names one waits it out once, as one that names none does, and fails as that one does, without a
// word of the index but the lock's; once the lock is gone the statement runs through the index.
// The waits are counted, not timed: SQLite calls the busy handler with 0 at the start of each one.
TEST(IndexLook, UnderAnotherProgramsLockAStatementFailsAfterOneBusyWaitAndUsesTheIndexOnceTheLockIsGone)
{
    struct Waits {
        int started = 0;
    };
    // A few short retries, then the wait gives up as a time-out would.
    const auto countWaits = [](void* context, int retries) -> int {
        if (retries == 0)
            ++static_cast<Waits*>(context)->started;
        if (retries >= 3)
            return 0;
        sqlite3_sleep(2);
        return 1;
    };
    const struct {
        const char* what;
        int timesNamed;
        bool lookedAtBefore; // by a statement before the lock
    } cases[] = {
        {"naming no index", 0, false},
        {"naming the index once", 1, false},
        {"naming it seven times", 7, false},
        {"naming it seven times, on a connection that looked at it before the lock", 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureSite site;
        Waits waits;
        const ConnectionFactory factory(site.rootPath(), [&](sqlite3* db) { sqlite3_busy_handler(db, countWaits, &waits); });
        const auto connection = factory.open(ConnectionFactory::connectionStringFor("X"));
        SqliteDb& db = connection->db();
        db.expectIndex(kDigitsIndex);
        const QString text = digitsLookUp(c.timesNamed);
        const std::vector<Variant> operatorsExtension{Variant(QStringLiteral("110"))};
        if (c.lookedAtBefore) {
            ASSERT_EQ(runQuery(db, text, operatorsExtension).rows.size(), 1u);
        }
        const DatabaseLog log;

        SqliteDb holder(site.databasePath(), SqliteDb::Mode::ReadWrite);
        holder.exec("BEGIN EXCLUSIVE; UPDATE Location SET TextName = TextName || ' (moving)'");
        waits.started = 0;
        QString lock;
        try {
            runQuery(db, text, operatorsExtension);
            ADD_FAILURE() << "ran under the lock";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.description(), "database is locked");
            EXPECT_EQ(e.sqliteCode(), SQLITE_BUSY);
            lock = e.cause();
        }
        // One wait, whatever the text names: not one for each name, nor one for the look and
        // another for the statement.
        EXPECT_EQ(waits.started, 1);

        holder.exec("ROLLBACK");
        Statement st(db, text);
        st.bind(1, operatorsExtension[0]);
        EXPECT_EQ(QString::fromUtf8(sqlite3_sql(st.handle())), text); // planned through the index
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.column(0).toText(),
                  db.scalar("SELECT CallHandlerObjectID FROM CallHandler WHERE Alias = 'operatorch'").toText());
        EXPECT_FALSE(st.step());
        // Nothing said of the index as missing or changed, neither under the lock nor after it.
        EXPECT_EQ(log.linesWith("DTMFAccessID_Digits"),
                  c.timesNamed == 0
                      ? QStringList()
                      : QStringList{"The index DTMFAccessID_Digits is looked at again once the database is not locked: " + lock});
    }
}

// However often a text names an index, a statement reads the schema version once, and where it
// moved since the last look, the index's entry in the catalogue and its columns once.
TEST(IndexLook, EachIndexIsLookedAtOncePerStatementHoweverOftenTheTextNamesIt)
{
    FixtureSite site;
    SqliteDb db(site.databasePath(), SqliteDb::Mode::ReadWrite);
    db.expectIndex(kDigitsIndex);
    std::map<std::string, int> reads;
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
            const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
            auto& reads = *static_cast<std::map<std::string, int>*>(context);
            if (sql.startsWith("PRAGMA schema_version"))
                ++reads["schema version"];
            else if (sql.contains("FROM sqlite_master WHERE type = 'index'"))
                ++reads["catalogue"];
            else if (sql.contains("pragma_index_xinfo"))
                ++reads["columns"];
            return 0;
        },
        &reads);
    const std::map<std::string, int> lookedAt{{"schema version", 1}, {"catalogue", 1}, {"columns", 1}};
    const struct {
        const char* change; // by another program, before the statement
        std::map<std::string, int> reads;
        bool used;
    } steps[] = {
        {"", lookedAt, true},
        {"", {{"schema version", 1}}, true},
        {"DROP INDEX DTMFAccessID_Digits; CREATE INDEX DTMFAccessID_Digits ON DTMFAccessID(DTMFAccessID)", lookedAt, true},
        {"DROP INDEX DTMFAccessID_Digits", {{"schema version", 1}, {"catalogue", 1}}, false},
    };
    const QString text = digitsLookUp(7);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        if (*step.change)
            site.exec(step.change);
        reads.clear();
        Statement st(db, text);
        EXPECT_EQ(reads, step.reads);
        EXPECT_EQ(QString::fromUtf8(sqlite3_sql(st.handle())).contains("INDEXED BY"), step.used);
    }
}

} // namespace
