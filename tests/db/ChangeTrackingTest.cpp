/*
 * Tests change tracking: ChangeTracking::install adds triggers that count changes per table in
 * TableChanges, and a recordset compares a stamp of the counters of the tables its statement reads
 * with the stamp from its last read to answer changedSinceRead. The fixture creates a scratch
 * database with two tables, a view over one and a join of both, then opens three recordsets on one
 * connection. Changes come from a second connection or from the recordsets' own updates. A requery
 * either reads the changed rows again in place, leaving loadNumber as it was, or reads everything
 * again, which gives a new loadNumber. UntrackedDatabase installs no counting, so any change marks
 * every reader.
 */
#include "db/ChangeTracking.h"

#include "db/Recordset.h"
#include "db/ScratchDatabase.h"
#include "fixtures/DatabaseLog.h"

#include <functional>

namespace {

// Handlers and their keys, a view over the keys, and a join of both: a change to one table must
// reach every reader of that table and no other.
class ChangeTrackingTest : public ::testing::Test, public ScratchDatabase {
protected:
    // create's callback reads tracked to decide whether counting is installed, which is why
    // UntrackedDatabase sets it before calling this.
    void SetUp() override
    {
        create(R"(
            CREATE TABLE Handler(HandlerObjectID TEXT PRIMARY KEY, Alias TEXT);
            CREATE TABLE KeyEntry(KeyEntryObjectID TEXT PRIMARY KEY, ParentObjectID TEXT, Action INTEGER);
            CREATE VIEW vw_KeyEntry AS SELECT * FROM KeyEntry;
            INSERT INTO Handler VALUES ('{H1}', 'sales'), ('{H2}', 'support');
            INSERT INTO KeyEntry VALUES ('{K1}', '{H1}', 1), ('{K2}', '{H1}', 2), ('{K3}', '{H2}', 3);
        )",
               [this](SqliteDb& db) {
                   if (tracked)
                       ChangeTracking::install(db);
               });
        handlers.open("SELECT * FROM Handler", conn, {LockType::Optimistic, "HandlerObjectID", {}});
        // Read through the view, with KeyEntry named as the table behind it and ParentObjectID as
        // the ordering column, so a change to that column is known to move rows.
        keys.open("Select * from vw_KeyEntry order by ParentObjectID", conn,
                  {LockType::Optimistic, "KeyEntryObjectID", "KeyEntry", {"ParentObjectID"}});
        // Read-only, with no key, so it is only ever read again, never written.
        joined.open("SELECT h.Alias, k.* FROM Handler h JOIN KeyEntry k ON k.ParentObjectID = h.HandlerObjectID", conn,
                    {LockType::ReadOnly, {}, {}});
    }

    // The ASSERT inside this void helper ends only the helper; the test goes on after a failed
    // find.
    void setAction(Recordset& rs, const char* key, int action)
    {
        rs.moveFirst();
        ASSERT_TRUE(rs.find("KeyEntryObjectID", key));
        rs.setField("Action", action);
        rs.update();
    }

    bool tracked = true;
    Recordset handlers, keys, joined;
};

class UntrackedDatabase : public ChangeTrackingTest {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which reads tracked while creating the database.
        tracked = false;
        ChangeTrackingTest::SetUp();
    }
};

TEST_F(ChangeTrackingTest, AStatementReadsTheTablesBehindItsViewsAndJoins)
{
    SqliteDb& db = conn->db();
    // A view resolves to the table behind it.
    EXPECT_EQ(ChangeTracking::tablesReadBy(db, "Select * from vw_KeyEntry"), QStringList{"KeyEntry"});
    EXPECT_EQ(ChangeTracking::tablesReadBy(db, "SELECT count(*) FROM Handler"), QStringList{"Handler"});
    QStringList both =
        ChangeTracking::tablesReadBy(db, "SELECT h.Alias FROM Handler h JOIN KeyEntry k ON k.ParentObjectID = h.HandlerObjectID");
    // Sorted because the order of the tables read is not fixed.
    both.sort();
    EXPECT_EQ(both, (QStringList{"Handler", "KeyEntry"}));
    // A table that does not exist fails with a RuntimeError rather than an empty list.
    EXPECT_THROW(ChangeTracking::tablesReadBy(db, "SELECT * FROM Nowhere"), RuntimeError);
}

TEST_F(ChangeTrackingTest, AnotherConnectionsChangeReloadsOnlyItsReaders)
{
    SqliteDb other(path, SqliteDb::Mode::ReadWrite);
    other.execute("UPDATE KeyEntry SET Action = 9 WHERE KeyEntryObjectID = '{K3}'");

    // Handler's counter did not move, so the handlers need not read again, while both readers of
    // KeyEntry must.
    EXPECT_FALSE(handlers.changedSinceRead());
    EXPECT_TRUE(keys.changedSinceRead());
    EXPECT_TRUE(joined.changedSinceRead());
    for (Recordset* rs : {&handlers, &keys, &joined})
        rs->requery();
    ASSERT_TRUE(keys.find("KeyEntryObjectID", "{K3}"));
    EXPECT_EQ(keys.field("Action").toInt32(), 9);
    // A requery takes a new stamp, so the same change is not reported twice.
    EXPECT_FALSE(keys.changedSinceRead());

    // A later change to the table left alone so far is still seen.
    other.execute("UPDATE Handler SET Alias = 'sales floor' WHERE HandlerObjectID = '{H1}'");
    EXPECT_TRUE(handlers.changedSinceRead());
    EXPECT_FALSE(keys.changedSinceRead());
}

TEST_F(ChangeTrackingTest, AnOwnUpdateNeedsNoReloadOfItsWriterButOfEveryOtherReader)
{
    setAction(keys, "{K1}", 7);
    // The writer's stamp moves along with its own write, so it need not read again, while the
    // join, which also reads KeyEntry, must.
    EXPECT_FALSE(keys.changedSinceRead());
    EXPECT_TRUE(joined.changedSinceRead());
    EXPECT_FALSE(handlers.changedSinceRead());
    keys.requery();
    ASSERT_TRUE(keys.find("KeyEntryObjectID", "{K1}"));
    EXPECT_EQ(keys.field("Action").toInt32(), 7);
}

TEST_F(ChangeTrackingTest, AnOwnUpdateNeverHidesAnotherConnectionsChange)
{
    SqliteDb other(path, SqliteDb::Mode::ReadWrite);
    // Before the write: another key of the same table changes elsewhere.
    other.execute("UPDATE KeyEntry SET Action = 9 WHERE KeyEntryObjectID = '{K3}'");
    setAction(keys, "{K1}", 7);
    // The earlier change elsewhere is still reported after the own write.
    EXPECT_TRUE(keys.changedSinceRead());
    keys.requery();
    ASSERT_TRUE(keys.find("KeyEntryObjectID", "{K3}"));
    EXPECT_EQ(keys.field("Action").toInt32(), 9);

    // After the write: the next change elsewhere is seen too.
    setAction(keys, "{K1}", 8);
    EXPECT_FALSE(keys.changedSinceRead());
    other.execute("UPDATE KeyEntry SET Action = 6 WHERE KeyEntryObjectID = '{K2}'");
    EXPECT_TRUE(keys.changedSinceRead());
}

TEST_F(ChangeTrackingTest, AnUpdateOfTheOrderingColumnOrARolledBackOneReadsAgain)
{
    keys.moveFirst();
    ASSERT_TRUE(keys.find("KeyEntryObjectID", "{K1}"));
    keys.setField("ParentObjectID", "{H2}");
    keys.update();
    // Even an own write must be read again when it touches the ordering column, because the row
    // may move.
    EXPECT_TRUE(keys.changedSinceRead());
    keys.requery();

    {
        ScopedTransaction transaction(*conn);
        setAction(keys, "{K2}", 5);
    } // rolled back
    // The counters roll back with the write, so the stamp no longer matches and the rolled-back
    // value must be read again.
    EXPECT_TRUE(keys.changedSinceRead());
    keys.requery();
    ASSERT_TRUE(keys.find("KeyEntryObjectID", "{K2}"));
    // 2 is the value before the rolled-back write.
    EXPECT_EQ(keys.field("Action").toInt32(), 2);
}

// The rollback takes the counters back to where they stood before the write; the next write
// anywhere brings them to the very counts seen after the rolled-back one.
TEST_F(ChangeTrackingTest, AWriteRolledBackIsReadAgainAfterTheNextWriteBringsTheSameCounts)
{
    SqliteDb other(path, SqliteDb::Mode::ReadWrite);
    const struct {
        const char* what;
        std::function<void()> nextWrite;
    } cases[] = {
        {"another connection's write", [&] { other.execute("UPDATE KeyEntry SET Action = 9 WHERE KeyEntryObjectID = '{K3}'"); }},
        {"the recordset's own next write", [&] { setAction(keys, "{K3}", 9); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            ScopedTransaction transaction(*conn);
            setAction(keys, "{K2}", 5);
        } // rolled back
        c.nextWrite();
        keys.requery();
        ASSERT_TRUE(keys.find("KeyEntryObjectID", "{K2}"));
        EXPECT_EQ(keys.field("Action").toInt32(), 2) << "the rolled-back value is not kept";
        ASSERT_TRUE(keys.find("KeyEntryObjectID", "{K3}"));
        EXPECT_EQ(keys.field("Action").toInt32(), 9);
        // K3 is set back to 3 and read, so the second case starts from the same data.
        other.execute("UPDATE KeyEntry SET Action = 3 WHERE KeyEntryObjectID = '{K3}'");
        keys.requery();
    }
}

TEST_F(UntrackedDatabase, AnyChangeReloadsEveryReaderAsBefore)
{
    // Without counting there is no stamp at all, so nothing can be vouched for.
    EXPECT_FALSE(ChangeTracking::stamp(conn->db(), {"Handler"}).has_value());
    EXPECT_FALSE(handlers.changedSinceRead());
    SqliteDb other(path, SqliteDb::Mode::ReadWrite);
    other.execute("UPDATE KeyEntry SET Action = 9 WHERE KeyEntryObjectID = '{K3}'");
    // Any change anywhere, even to a table the handlers do not read, marks them.
    EXPECT_TRUE(handlers.changedSinceRead());
    EXPECT_TRUE(keys.changedSinceRead());
    handlers.requery();
    EXPECT_FALSE(handlers.changedSinceRead());
}

} // namespace

namespace {

TEST_F(ChangeTrackingTest, AFewRowsChangedElsewhereAreReadAgainInPlace)
{
    SqliteDb other(path, SqliteDb::Mode::ReadWrite);
    const quint64 loaded = keys.loadNumber();
    other.execute("UPDATE KeyEntry SET Action = 9 WHERE KeyEntryObjectID = '{K3}'");
    other.execute("UPDATE KeyEntry SET Action = 8 WHERE KeyEntryObjectID = '{K1}'");
    keys.requery();
    // An unchanged loadNumber shows the two rows were read again in place and not reloaded.
    EXPECT_EQ(keys.loadNumber(), loaded);
    EXPECT_FALSE(keys.changedSinceRead());
    QStringList shown;
    for (keys.moveFirst(); !keys.isEOF(); keys.moveNext())
        shown << keys.field("KeyEntryObjectID").toText() + "=" + keys.field("Action").toText();
    EXPECT_EQ(shown, (QStringList{"{K1}=8", "{K2}=2", "{K3}=9"}));
    // The join reads two tables: it reads everything again.
    const quint64 joinedLoaded = joined.loadNumber();
    joined.requery();
    // Reading two tables rules out reading in place, so the join reloads.
    EXPECT_NE(joined.loadNumber(), joinedLoaded);
}

TEST_F(ChangeTrackingTest, WhatCouldMoveRowsReadsEverythingAgain)
{
    SqliteDb other(path, SqliteDb::Mode::ReadWrite);
    const struct {
        const char* what;
        const char* sql;
        QStringList expected;
    } cases[] = {
        {"a row inserted", "INSERT INTO KeyEntry VALUES ('{K0}', '{H1}', 0)", {"{K1}", "{K2}", "{K0}", "{K3}"}},
        {"a row deleted", "DELETE FROM KeyEntry WHERE KeyEntryObjectID = '{K0}'", {"{K1}", "{K2}", "{K3}"}},
        {"the ordering column changed",
         "UPDATE KeyEntry SET ParentObjectID = '{H3}' WHERE KeyEntryObjectID = '{K1}'",
         {"{K2}", "{K3}", "{K1}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const quint64 loaded = keys.loadNumber();
        other.exec(c.sql);
        keys.requery();
        EXPECT_NE(keys.loadNumber(), loaded);
        QStringList order;
        keys.clearFilter();
        for (keys.moveFirst(); !keys.isEOF(); keys.moveNext())
            order << keys.field("KeyEntryObjectID").toText();
        EXPECT_EQ(order, c.expected);
    }

    // More rows changed than are read one by one.
    other.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70) "
               "INSERT INTO KeyEntry SELECT 'k' || i, '{H4}', 0 FROM n");
    keys.requery();
    const quint64 loaded = keys.loadNumber();
    other.exec("UPDATE KeyEntry SET Action = Action + 1");
    keys.requery();
    EXPECT_NE(keys.loadNumber(), loaded);
    ASSERT_TRUE(keys.find("KeyEntryObjectID", "k70"));
    // 'k70' was inserted with 0, so after the bulk update its Action is 1.
    EXPECT_EQ(keys.field("Action").toInt32(), 1);
}

TEST_F(ChangeTrackingTest, AJournalPrunedPastTheLastReadReadsEverythingAgain)
{
    SqliteDb other(path, SqliteDb::Mode::ReadWrite);
    // The 5000 inserts into Handler and one KeyEntry change commit together, which prunes the
    // journal past the keys' last read, so they reload though only one of their rows changed.
    other.exec("BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
               "INSERT INTO Handler SELECT 'x' || i, 'x' FROM n; "
               "UPDATE KeyEntry SET Action = 7 WHERE KeyEntryObjectID = '{K2}'; COMMIT");
    const quint64 loaded = keys.loadNumber();
    keys.requery();
    EXPECT_NE(keys.loadNumber(), loaded);
    ASSERT_TRUE(keys.find("KeyEntryObjectID", "{K2}"));
    EXPECT_EQ(keys.field("Action").toInt32(), 7);
}

// Another program that rebuilds a table the usual way (new table, copy, drop, rename), or drops or
// changes one of its triggers, leaves the table's counter standing still: its readers then read
// again after every change, whether the rows could be read again in place or not. The database
// log says so once for the connections of a run, however many look and however often, and again
// each time the counting goes anew; the installer puts the program's triggers back, and the table
// is counted again.
TEST_F(ChangeTrackingTest, ATableWhoseCountingIsGoneOrChangedIsReadAgainEveryTime)
{
    const QString uncounted = "Changes to Handler are not counted";
    DatabaseLog log;
    SqliteDb other(path, SqliteDb::Mode::ReadWrite);
    // Connections that share one DatabaseNotes object report a loss of counting once among them.
    const auto run = std::make_shared<DatabaseNotes>();
    auto readerOfTheRun = [&] {
        auto reader = std::make_unique<SqliteDb>(path, SqliteDb::Mode::ReadOnly);
        reader->shareNotes(run);
        return reader;
    };
    const struct {
        const char* what;
        const char* sql;
    } cases[] = {
        {"rebuilt", "CREATE TABLE Handler_new(HandlerObjectID TEXT PRIMARY KEY, Alias TEXT NOT NULL); "
                    "INSERT INTO Handler_new SELECT * FROM Handler; DROP TABLE Handler; "
                    "ALTER TABLE Handler_new RENAME TO Handler"},
        {"a trigger dropped", "DROP TRIGGER Handler_CountedUPDATE"},
        {"a trigger changed", "DROP TRIGGER Handler_CountedUPDATE; "
                              "CREATE TRIGGER Handler_CountedUPDATE AFTER UPDATE ON Handler BEGIN SELECT 1; END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        handlers.requery();
        // Each case starts from a recordset read while Handler is counted.
        ASSERT_TRUE(ChangeTracking::stamp(conn->db(), {"Handler"}));

        other.exec(c.sql);
        // Rebuilding, dropping or changing a counting trigger leaves Handler without a stamp.
        EXPECT_FALSE(ChangeTracking::stamp(conn->db(), {"Handler"}));
        handlers.requery();
        for (const char* alias : {"sales desk", "sales floor"}) {
            other.execute("UPDATE Handler SET Alias = ? WHERE HandlerObjectID = '{H1}'", {Variant(alias)});
            // Without a stamp every change is reported, so each new alias is read.
            EXPECT_TRUE(handlers.changedSinceRead());
            handlers.requery();
            handlers.moveFirst();
            ASSERT_TRUE(handlers.find("HandlerObjectID", "{H1}"));
            EXPECT_EQ(handlers.field("Alias").toText(), alias);
        }
        log.clear();
        for (int connection = 0; connection < 2; ++connection) {
            const auto reader = readerOfTheRun();
            for (int i = 0; i < 3; ++i)
                EXPECT_FALSE(ChangeTracking::stamp(*reader, {"Handler", "KeyEntry"}));
        }
        // Two connections of the run taking three stamps each give one line.
        EXPECT_EQ(log.linesWith(uncounted).size(), 1);
        // KeyEntry is still counted, so nothing is said about it.
        EXPECT_TRUE(log.linesWith("KeyEntry").isEmpty());

        ChangeTracking::install(other);
        // A reader of the run gets a stamp again, which resets the note so the next loss is
        // reported anew.
        EXPECT_TRUE(ChangeTracking::stamp(*readerOfTheRun(), {"Handler"})); // counted again: the next loss is told
        const std::optional<ChangeTracking::Stamp> counted = ChangeTracking::stamp(conn->db(), {"Handler"});
        ASSERT_TRUE(counted);
        handlers.requery();
        other.execute("UPDATE Handler SET Alias = 'sales' WHERE HandlerObjectID = '{H1}'");
        // Given the previous stamp, the new one differs once the counted update has run.
        EXPECT_NE(ChangeTracking::stamp(conn->db(), {"Handler"}, counted), counted);
        EXPECT_TRUE(handlers.changedSinceRead());
        handlers.requery();
        EXPECT_FALSE(handlers.changedSinceRead()) << "a stamp vouches for the rows again";
    }
    // The readers' own connection said it once, for the first case.
    SqliteDb reader(path, SqliteDb::Mode::ReadOnly);
    log.clear();
    (void)ChangeTracking::stamp(reader, {"Handler"});
    EXPECT_TRUE(log.linesWith(uncounted).isEmpty());
}

// Counters another program set near the largest whole number: their sum overflows, or the next
// change turns one into an approximate number that no longer moves by one. Nothing can be told:
// the recordsets open, read and read again in full, and a debug line says why.
TEST_F(ChangeTrackingTest, CountersPastTheLargestWholeNumberVouchForNothing)
{
    DatabaseLog log;
    SqliteDb other(path, SqliteDb::Mode::ReadWrite);
    // Two counters near the signed 64-bit maximum overflow when added, so no stamp covers both
    // tables, while either alone still counts.
    other.exec("UPDATE TableChanges SET Changes = 9223372036854775800 WHERE TableName IN ('Handler', 'KeyEntry')");
    EXPECT_FALSE(ChangeTracking::stamp(conn->db(), {"Handler", "KeyEntry"}));
    EXPECT_TRUE(ChangeTracking::stamp(conn->db(), {"Handler"})) << "one counter alone still counts";
    Recordset both;
    // The open must still succeed, reading in full without a stamp.
    ASSERT_NO_THROW(both.open("SELECT h.Alias, k.* FROM Handler h JOIN KeyEntry k ON k.ParentObjectID = h.HandlerObjectID", conn,
                              {LockType::ReadOnly, {}, {}}));
    EXPECT_EQ(both.recordCount(), 3);
    EXPECT_EQ(log.linesWith("The change counters could not be read").size(), 1);

    // 9223372036854775807 is the largest signed 64-bit integer; SQLite turns a sum past it into a
    // floating-point value, which no longer moves by one.
    other.exec("UPDATE TableChanges SET Changes = 9223372036854775807 WHERE TableName = 'Handler'");
    handlers.requery();
    for (const char* alias : {"sales desk", "sales floor"}) {
        other.execute("UPDATE Handler SET Alias = ? WHERE HandlerObjectID = '{H1}'", {Variant(alias)});
        // No stamp after each change, so both recordsets read everything again.
        EXPECT_FALSE(ChangeTracking::stamp(conn->db(), {"Handler"}));
        EXPECT_TRUE(handlers.changedSinceRead());
        EXPECT_NO_THROW(handlers.requery());
        ASSERT_TRUE(handlers.find("HandlerObjectID", "{H1}"));
        EXPECT_EQ(handlers.field("Alias").toText(), alias);
        EXPECT_NO_THROW(both.requery());
        ASSERT_TRUE(both.find("KeyEntryObjectID", "{K1}"));
        EXPECT_EQ(both.field("Alias").toText(), alias);
    }
}

} // namespace
