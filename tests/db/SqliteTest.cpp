#include "db/Sqlite.h"

#include "db/RecordsetRows.h"
#include "runtime/RuntimeError.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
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

} // namespace
