/*
 * Tests the cache of thirteen recordsets that the tests list: opening them on one connection to a
 * fixture site's database, requerying them after changes made through other connections, writing
 * back through them, and what is logged when something fails. Each test builds a FixtureSite, a
 * ConnectionFactory over its root path whose initializer registers the server functions on each
 * connection it opens, and a RecordsetCache over that factory. OpenDatabaseRecordsets must succeed
 * before any recordset is read, and RequeryAllRecordsets and CloseDatabaseRecordsets act on all of
 * them together. Changes by another program are made through a separate SqliteDb or the site's
 * exec, execute and scalar helpers. DatabaseLog collects the database category's messages, while
 * repeatedReads and rowLines inspect a source's query plan and rows directly.
 */
#include "data/RecordsetCache.h"

#include "db/Connection.h"
#include "db/Query.h"
#include "db/RecordsetWriter.h"
#include "db/Sqlite.h"
#include "fixtures/FixtureSite.h"
#include "fixtures/HandlerJoinText.h"
#include "fixtures/TableRebuild.h"
#include "server/ServerFunctions.h"

#include <QFile>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// What the database layer writes to its log while one of these lives.
class DatabaseLog {
public:
    // s_lines holds one pointer, so the most recently constructed instance is the one that
    // collects lines while it lives.
    DatabaseLog()
    {
        // The list is set before the handler is installed, so a message that arrives right after
        // installation already finds somewhere to go.
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(&DatabaseLog::handle);
    }
    ~DatabaseLog()
    {
        // The handler that was in place before is put back first, and only then is the pointer
        // cleared, so handle never writes to a list that is being destroyed.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    // An empty log gives an empty string, which several tests compare against to prove nothing was
    // logged.
    QString text() const { return m_lines.join('\n'); }

private:
    // Messages of any other category are dropped: they are not passed on to the previous handler
    // while a DatabaseLog lives.
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // context.category may be null, so it is checked before being turned into a QByteArray for
        // the exact comparison with the database category.
        if (s_lines && context.category && QByteArray(context.category) == "treewright.db")
            s_lines->append(message);
    }
    // Static because a Qt message handler is a plain function pointer with no user data; the
    // static pointer is how handle reaches the instance's list.
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// Members are constructed in declaration order: site, then connections over its root path, then
// cache over connections; reordering the fields would hand each constructor a member that is not
// yet built.
class RecordsetCacheTest : public ::testing::Test {
protected:
    RecordsetCacheTest()
        : connections(site.rootPath(), registerServerFunctions),
          cache(connections)
    {
    }

    // Returns the cache's own result without asserting, so each test decides whether a failed open
    // ends it.
    bool open() { return cache.OpenDatabaseRecordsets(ConnectionFactory::connectionStringFor("TESTHOST")); }

    // These are the cache's thirteen recordsets, in the order the open and close tests walk them.
    std::vector<Recordset*> all()
    {
        return {&cache.rsCallHandler, &cache.rsMenuentry,        &cache.rsMessagingRule,
                &cache.rsContactRule, &cache.rsInterviewHandler, &cache.rsInterviewQuestion,
                &cache.rsSubscriber,  &cache.rsDistributionList, &cache.rsDTMFAccessID,
                &cache.rsCOS,         &cache.rsLocation,         &cache.rsNameLookupHandler,
                &cache.rsSchedule};
    }

    // Returns "(EOF)" instead of reading a field past the end, so a recordset left at its end can
    // be compared as text like any row id.
    QString currentId(Recordset& rs, const char* column) { return rs.isEOF() ? QString("(EOF)") : rs.field(column).toText(); }

    FixtureSite site;
    ConnectionFactory connections;
    RecordsetCache cache;
};

// Every recordset must be open on the very connection the call handlers use and hold at least one
// row, and the local dialing domain must be the demo site's.
TEST_F(RecordsetCacheTest, OpensAllThirteenOnOneConnectionAndFindsTheDialingDomain)
{
    ASSERT_TRUE(open());
    for (Recordset* rs : all()) {
        EXPECT_TRUE(rs->isOpen()) << rs->source().toStdString();
        EXPECT_EQ(rs->activeConnection(), cache.rsCallHandler.activeConnection());
        EXPECT_GT(rs->recordCount(), 0) << rs->source().toStdString();
    }
    EXPECT_EQ(cache.LocalDialingDomainName, DemoSite::DialingDomain);

    // The joined extension of a subscriber's own handler is the subscriber's.
    ASSERT_TRUE(cache.rsCallHandler.find("Alias", "amoreno_ch"));
    EXPECT_EQ(cache.rsCallHandler.field("DtmfAccessId").toText(), "2001");
    // Both spellings read the same joined column, so field names are matched regardless of letter
    // case.
    EXPECT_EQ(cache.rsCallHandler.field("DTMFACCESSID").toText(), "2001");
}

// The handlers' join names the index of primary extensions to fix its plan. Another program may
// drop it, rebuild the table without it or make an index of that name otherwise, before the cache
// opens or while it is open: the join then runs without it, reads what the other program changed,
// writes, and the log names the index once.
TEST(RecordsetCacheIndexes, AnIndexThatTheHandlersJoinNamesIsLeftOutWhereAnotherProgramChangedIt)
{
    // A missing index and an index of that name with another definition are reported in different
    // words; each case below expects one of the two, or none.
    const QString missing = "The index DTMFAccessID_Primary is missing: the statements that name it are planned without it";
    const QString foreign =
        "The index DTMFAccessID_Primary is not the one the statements that name it expect: they are planned without it";
    // made returns a change that drops the schema's index and creates one of the same name from
    // the given text, which is a string literal and so outlives the returned lambda.
    auto made = [](const char* definition) {
        return [definition](SqliteDb& db) {
            db.exec("DROP INDEX DTMFAccessID_Primary");
            db.exec(QString("CREATE INDEX DTMFAccessID_Primary ON ") + definition);
        };
    };
    // An empty note means the index is the expected one: the plan must use it and nothing about it
    // may be logged.
    const struct {
        const char* what;
        std::function<void(SqliteDb&)> change;
        QString note;
    } changes[] = {
        {"dropped", [](SqliteDb& db) { db.exec("DROP INDEX DTMFAccessID_Primary"); }, missing},
        {"the table rebuilt without it", [](SqliteDb& db) { rebuildTable(db, "DTMFAccessID", false); }, missing},
        {"made on another table", made("CallHandler(CallHandlerObjectID)"), foreign},
        {"made on another column", made("DTMFAccessID(DTMFAccessID) WHERE IsPrimaryID = 1"), foreign},
        {"made without its condition", made("DTMFAccessID(ParentObjectID)"), foreign},
        {"made with another condition", made("DTMFAccessID(ParentObjectID) WHERE IsPrimaryID = 0"), foreign},
        {"made in another collation", made("DTMFAccessID(ParentObjectID COLLATE BINARY) WHERE IsPrimaryID = 1"), foreign},
        {"made by an expression of the column",
         [](SqliteDb& db) {
             db.exec("DROP INDEX DTMFAccessID_Primary");
             // Both the UNIQUE keyword and the lower() expression differ from the schema's
             // definition, so the index counts as another one.
             db.exec("CREATE UNIQUE INDEX DTMFAccessID_Primary ON DTMFAccessID(lower(ParentObjectID)) WHERE IsPrimaryID = 1");
         },
         foreign},
        {"made again as the schema makes it, written otherwise",
         [](SqliteDb& db) {
             db.exec("DROP INDEX DTMFAccessID_Primary");
             // Names differ from the schema only in letter case and quoting, and spacing differs
             // too; the empty note requires the cache to accept this as the expected index.
             db.exec("create unique index dtmfaccessid_primary on DtmfAccessId (\"ParentObjectId\") where IsPrimaryId=1");
         },
         ""},
    };
    // Each of the nine changes runs twice, before the open and after the handlers' recordset
    // stands on a row, which makes eighteen runs.
    for (const bool whileOpen : {false, true}) {
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(c.what) + (whileOpen ? ", while the cache is open" : ", before it opens"));
            // Each run gets its own site, factory and cache, so no change carries over into the
            // next run.
            FixtureSite site;
            ConnectionFactory connections(site.rootPath(), registerServerFunctions);
            RecordsetCache cache(connections);
            // change writes through its own read-write connection, and also renames the handler's
            // text so the requery must read something new.
            auto change = [&] {
                SqliteDb db(site.databasePath(), SqliteDb::Mode::ReadWrite);
                c.change(db);
                db.exec("UPDATE CallHandler SET TextName = 'Sales Floor' WHERE Alias = 'salesch'");
            };
            if (!whileOpen)
                change();
            // Created before the open, so it catches what opening, both requeries and the update
            // log about the index.
            DatabaseLog log;
            ASSERT_TRUE(cache.OpenDatabaseRecordsets(ConnectionFactory::connectionStringFor("TESTHOST")));
            Recordset& rs = cache.rsCallHandler;
            if (whileOpen) {
                ASSERT_TRUE(rs.find("Alias", "salesch"));
                change();
            }
            // The requery must bring the renamed text into the recordset whichever way the index
            // was changed.
            cache.RequeryAllRecordsets();
            // The search starts from the first row because the requery may leave the recordset on
            // any row.
            rs.moveFirst();
            ASSERT_TRUE(rs.find("Alias", "salesch"));
            EXPECT_EQ(rs.field("TextName").toText(), "Sales Floor");
            // The joined extension must still come through with the index left out of the plan.
            EXPECT_EQ(rs.field("DtmfAccessId").toText(), "120");

            rs.setField("TextName", "Sales Team");
            rs.setField("DtmfAccessId", "125");
            // Unmarked::Expected marks the unmarked check as foreseen, which keeps its log line
            // out of the log; the test further down shows that line appearing without it.
            EXPECT_NO_THROW(rs.update(Recordset::Unmarked::Expected));
            EXPECT_EQ(rs.field("DtmfAccessId").toText(), "125");
            // Read straight from the tables rather than through the cache, so both the handler's
            // text and the joined extension are proven stored.
            EXPECT_EQ(site.scalar("SELECT TextName || ' ' || DTMFAccessID FROM CallHandler JOIN DTMFAccessID ON "
                                  "ParentObjectID = CallHandlerObjectID WHERE Alias = 'salesch'")
                          .toText(),
                      "Sales Team 125");
            // A full requery after the write; finding the new text shows the recordset holds the
            // row as stored.
            cache.RequeryAllRecordsets(Recordset::Reading::Everything);
            EXPECT_TRUE(rs.find("TextName", "Sales Team"));

            // The plan is taken on the cache's own connection, so it reflects the schema as that
            // connection sees it.
            SqliteDb& db = rs.activeConnection()->db();
            const QueryResult plan = runQuery(db, "EXPLAIN QUERY PLAN " + rs.source());
            const bool usesIt = std::any_of(plan.rows.begin(), plan.rows.end(), [](const auto& step) {
                // Column 3 of EXPLAIN QUERY PLAN is the step's detail text; the match ignores
                // letter case because the last case recreates the index in lower case.
                return step[3].toText().contains("DTMFAccessID_Primary", Qt::CaseInsensitive);
            });
            // The index appears in the plan exactly when the note is empty.
            EXPECT_EQ(usesIt, c.note.isEmpty());
            QStringList named;
            for (const QString& line : log.text().split('\n'))
                if (line.contains("DTMFAccessID_Primary", Qt::CaseInsensitive))
                    named << line;
            // Exactly one line names the index, across the open, both requeries and the update, or
            // none at all when it matches.
            EXPECT_EQ(named, c.note.isEmpty() ? QStringList() : QStringList{c.note});
        }
    }
}

// A subscriber's primary extension row that another program gave the handlers' type is not shown
// by the handlers' join; a write of the joined column reaches that row and is judged by the
// writer's own statements, not by the row read back. One that a trigger ignored is refused.
TEST_F(RecordsetCacheTest, AJoinedExtensionIsJudgedByItsOwnWriteNotByTheJoinReadBack)
{
    // The subscriber object id is the ParentObjectID of the subscriber's own extension rows.
    const QString farid = site.scalar("SELECT SubscriberObjectID FROM Subscriber WHERE Alias = 'fhaddad'").toText();
    // Lists that subscriber's primary extension rows as digits:type joined by commas, so a changed
    // value, a changed type or an extra row all show.
    auto rowsOfFarid = [&] {
        return site
            .scalar("SELECT group_concat(DTMFAccessID || ':' || ParentObjectIDType, ',') FROM DTMFAccessID WHERE "
                    "ParentObjectID = ? AND IsPrimaryID = 1",
                    {farid})
            .toText();
    };
    // With type 3 the row no longer belongs to the handlers' join, so the joined column reads null
    // even though the row exists.
    site.exec("UPDATE DTMFAccessID SET ParentObjectIDType = 3 WHERE DTMFAccessID = '2006'");
    ASSERT_TRUE(open());
    Recordset& rs = cache.rsCallHandler;
    ASSERT_TRUE(rs.find("Alias", "fhaddad_ch"));
    EXPECT_TRUE(rs.field("DtmfAccessId").isNull());
    rs.setField("DtmfAccessId", "2099");
    EXPECT_NO_THROW(rs.update(Recordset::Unmarked::Expected));
    // The write lands on the existing row and keeps its type 3: no second primary row is added.
    EXPECT_EQ(rowsOfFarid(), "2099:3");

    // RAISE(IGNORE) in a BEFORE UPDATE trigger skips the row silently, so the statement succeeds
    // while changing nothing, and only the writer's own statement result can tell.
    site.exec("CREATE TRIGGER Swallow BEFORE UPDATE ON DTMFAccessID BEGIN SELECT RAISE(IGNORE); END");
    // 2098 would change the row; 2099 equals what is stored, so reading the row back would match,
    // yet the write must still be refused.
    for (const char* digits : {"2098", "2099"}) {
        SCOPED_TRACE(digits);
        rs.setField("DtmfAccessId", digits);
        try {
            rs.update(Recordset::Unmarked::Expected);
            ADD_FAILURE() << "reported as stored";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), ErrorNumber::RowCannotBeLocated);
        }
        // The stored row is unchanged after both refusals.
        EXPECT_EQ(rowsOfFarid(), "2099:3");
    }
}

TEST_F(RecordsetCacheTest, ALocalLocationWithoutDomainOpensWithAnEmptyName)
{
    // Only the local location, the one marked UnDeletable, loses its domain; a null domain must
    // open as an empty name rather than fail.
    site.exec("UPDATE Location SET DialingDomainName = NULL WHERE UnDeletable = 1");
    ASSERT_TRUE(open());
    EXPECT_TRUE(cache.LocalDialingDomainName.isEmpty());
}

TEST_F(RecordsetCacheTest, AFailedOpenClosesEverythingAndSaysSo)
{
    struct Case {
        const char* what;
        std::function<void(FixtureSite&)> breakIt;
    };
    const Case cases[] = {
        {"missing view", [](FixtureSite& s) { s.exec("DROP VIEW vw_Schedule"); }},
        {"missing local location", [](FixtureSite& s) { s.exec("UPDATE Location SET UnDeletable = 0"); }},
        {"missing database", [](FixtureSite& s) { QFile::remove(s.databasePath()); }},
    };
    for (const Case& c : cases) {
        // Every break damages the site, so each case gets a fresh one.
        FixtureSite broken;
        c.breakIt(broken);
        ConnectionFactory factory(broken.rootPath(), registerServerFunctions);
        RecordsetCache failing(factory);
        EXPECT_FALSE(failing.OpenDatabaseRecordsets(ConnectionFactory::connectionStringFor("X"))) << c.what;
        // A failed open leaves even the recordsets that had opened closed; the first and a later
        // one are checked.
        EXPECT_FALSE(failing.rsCallHandler.isOpen()) << c.what;
        EXPECT_FALSE(failing.rsLocation.isOpen()) << c.what;
        failing.CloseDatabaseRecordsets(); // closing again changes nothing and shows nothing
    }
}

// A fault of the program itself is no database failure: it is neither logged as one nor turned
// into False, but goes on up to the slot guard, which ends the program.
TEST_F(RecordsetCacheTest, AProgrammingErrorWhileOpeningIsNotTakenForADatabaseFailure)
{
    // The initializer throws as soon as a connection is opened, so the failure happens inside
    // OpenDatabaseRecordsets.
    ConnectionFactory faulty(site.rootPath(), [](sqlite3*) { throw std::logic_error("a fault of the program"); });
    RecordsetCache failing(faulty);
    DatabaseLog log;
    EXPECT_THROW(failing.OpenDatabaseRecordsets(ConnectionFactory::connectionStringFor("X")), std::logic_error);
    // Nothing reaches the database category, so the fault is not reported as a database failure.
    EXPECT_TRUE(log.text().isEmpty()) << log.text().toStdString();
}

// The start-up shows the same boxes whatever went wrong with the database; the log must say what
// it was, with SQLite's own words, its code and the file.
TEST_F(RecordsetCacheTest, AFailedOpenWritesTheCauseToTheDatabaseLog)
{
    // With truncate the file is emptied before writing; otherwise the bytes overwrite in place at
    // offset. The ASSERT_TRUE inside the lambda ends only the lambda, though the failure is still
    // recorded.
    auto rewrite = [](FixtureSite& s, qint64 offset, const QByteArray& bytes, bool truncate) {
        QFile file(s.databasePath());
        ASSERT_TRUE(file.open(truncate ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite));
        file.seek(offset);
        file.write(bytes);
    };
    struct Case {
        const char* what;
        // The optional lets a case keep its own connection alive through the open; only the lock
        // case fills it.
        std::function<void(FixtureSite&, std::optional<SqliteDb>&)> breakIt;
        QStringList expected;
    };
    const Case cases[] = {
        {"missing database",
         [](FixtureSite& s, auto&) { QFile::remove(s.databasePath()); },
         {"Cannot open database \"TalvoDb\" requested by the login. The login failed.", "SQLite code 14"}},
        {"empty file", [&](FixtureSite& s, auto&) { rewrite(s, 0, {}, true); }, {"no such table: Callhandler", "SQLite code 1:"}},
        {"not a database",
         [&](FixtureSite& s, auto&) { rewrite(s, 0, QByteArray(8192, 'x'), true); },
         {"file is not a database", "SQLite code 26"}},
        {"damaged page",
         [&](FixtureSite& s, auto&) {
             const qint64 pageSize = s.scalar("PRAGMA page_size").toInt64();
             const qint64 root = s.scalar("SELECT rootpage FROM sqlite_schema WHERE name = 'CallHandler'").toInt64();
             // Pages are numbered from 1, so root page r starts at byte (r - 1) * pageSize: with
             // 4096-byte pages and root page 3, bytes 8192 to 12287 become 'Z'.
             rewrite(s, (root - 1) * pageSize, QByteArray(int(pageSize), 'Z'), false);
         },
         {"database disk image is malformed", "SQLite code 11"}},
        {"dropped view", [](FixtureSite& s, auto&) { s.exec("DROP VIEW vw_Schedule"); }, {"no such table: vw_Schedule"}},
        {"dropped table", [](FixtureSite& s, auto&) { s.exec("DROP TABLE Schedule"); }, {"no such table: main.Schedule"}},
        {"lock held past the timeout",
         [](FixtureSite& s, std::optional<SqliteDb>& holder) {
             holder.emplace(s.databasePath(), SqliteDb::Mode::ReadWrite);
             // The exclusive transaction is held for as long as holder lives, which lasts through
             // the open because holder belongs to the loop body.
             holder->exec("BEGIN EXCLUSIVE");
         },
         {"database is locked", "SQLite code 5"}},
    };
    for (const Case& c : cases) {
        FixtureSite broken;
        // Declared after the site and so destroyed before it, which releases the lock before the
        // site's files go away.
        std::optional<SqliteDb> holder;
        c.breakIt(broken, holder);
        ConnectionFactory factory(broken.rootPath(), [](sqlite3* db) {
            registerServerFunctions(db);
            // A 50 ms busy timeout makes the lock case fail quickly with code 5, SQLITE_BUSY,
            // rather than waiting.
            sqlite3_busy_timeout(db, 50);
        });
        RecordsetCache failing(factory);
        DatabaseLog log;
        EXPECT_FALSE(failing.OpenDatabaseRecordsets(ConnectionFactory::connectionStringFor("X"))) << c.what;
        // Its last line; a file without the schema may be told first that an index is missing.
        EXPECT_TRUE(log.text().section('\n', -1).startsWith("The recordsets could not be opened"))
            << c.what << ": " << log.text().toStdString();
        // The log must name the database file, whatever the cause.
        EXPECT_TRUE(log.text().contains(broken.databasePath())) << c.what << ": " << log.text().toStdString();
        for (const QString& part : c.expected)
            EXPECT_TRUE(log.text().contains(part)) << c.what << ": " << log.text().toStdString();
    }
}

TEST_F(RecordsetCacheTest, ARequeryThatFailsKeepsTheRowsAndLogsTheCause)
{
    ASSERT_TRUE(open());
    // The schedule count and the handler row are taken before the failure, so the test can show
    // both survive it.
    const int schedules = cache.rsSchedule.recordCount();
    cache.rsCallHandler.find("Alias", "goodbyech");
    // Dropping the view makes only the schedules' requery fail; the other recordsets read
    // different sources.
    site.exec("DROP VIEW vw_Schedule");
    DatabaseLog log;
    cache.RequeryAllRecordsets();
    EXPECT_TRUE(cache.rsSchedule.isOpen());
    EXPECT_EQ(cache.rsSchedule.recordCount(), schedules);
    EXPECT_EQ(cache.rsCallHandler.field("Alias").toText(), "goodbyech"); // the others went on
    // The logged line joins the failing statement, SQLite's message and its code.
    EXPECT_TRUE(log.text().contains("Select * from vw_Schedule - no such table: vw_Schedule (SQLite code 1"))
        << log.text().toStdString();
}

// Seven stay where they are: the six in kept plus the subscribers, which stay at their end. The
// other six return to their first row.
TEST_F(RecordsetCacheTest, RequeryKeepsSevenOnTheirRowsAndPutsSixOnTheirFirst)
{
    ASSERT_TRUE(open());
    // The second row is used so that staying put and returning to the first row can be told apart.
    auto moveToSecond = [](Recordset& rs) {
        rs.moveFirst();
        rs.moveNext();
    };
    struct Kept {
        Recordset* rs;
        const char* key;
    };
    const Kept kept[] = {{&cache.rsCallHandler, "CallHandlerObjectID"},
                         {&cache.rsMessagingRule, "MessagingRuleObjectID"},
                         {&cache.rsNameLookupHandler, "NameLookupHandlerObjectID"},
                         {&cache.rsContactRule, "ContactRuleObjectID"},
                         {&cache.rsInterviewHandler, "InterviewHandlerObjectID"},
                         {&cache.rsMenuentry, "MenuEntryObjectID"}};
    QStringList before;
    for (const Kept& k : kept) {
        moveToSecond(*k.rs);
        before << currentId(*k.rs, k.key);
    }
    cache.rsSubscriber.moveLast();
    cache.rsSubscriber.moveNext(); // at its end: stays there
    const std::vector<Recordset*> firstRow = {&cache.rsInterviewQuestion, &cache.rsCOS,      &cache.rsDistributionList,
                                              &cache.rsLocation,          &cache.rsSchedule, &cache.rsDTMFAccessID};
    // Moved to their last row, so a return to the first shows in the bookmark.
    for (Recordset* rs : firstRow)
        rs->moveLast();
    cache.rsMenuentry.setFilter("ParentObjectID", cache.rsCallHandler.field("CallHandlerObjectID"));
    cache.rsMenuentry.moveLast();
    // Index 5 of kept is the menu entries; their expected id is replaced by the last row under the
    // filter, since the filter changes which rows there are.
    before[5] = currentId(cache.rsMenuentry, "MenuEntryObjectID");

    // A change elsewhere gives the requery something new to read in the handlers.
    site.exec("UPDATE CallHandler SET TextName = 'changed elsewhere' WHERE Alias = 'goodbyech'");
    cache.RequeryAllRecordsets();

    for (size_t i = 0; i < std::size(kept); ++i)
        EXPECT_EQ(currentId(*kept[i].rs, kept[i].key), before[int(i)]) << kept[i].key;
    EXPECT_TRUE(cache.rsSubscriber.isEOF());
    for (Recordset* rs : firstRow) {
        // The bookmark taken after the requery must equal the first row's, which shows the requery
        // put the recordset there.
        const auto mark = rs->bookmark();
        rs->moveFirst();
        EXPECT_EQ(rs->bookmark(), mark) << rs->source().toStdString();
    }
    // 12 is the number of menu entries under the filtered handler; the unfiltered count would
    // differ.
    EXPECT_EQ(cache.rsMenuentry.recordCount(), 12); // the filter is neither set nor cleared
    EXPECT_EQ(cache.rsMenuentry.filter().size(), 1u);
    cache.rsCallHandler.moveFirst();
    ASSERT_TRUE(cache.rsCallHandler.find("Alias", "goodbyech"));
    EXPECT_EQ(cache.rsCallHandler.field("TextName").toText(), "changed elsewhere");
}

TEST_F(RecordsetCacheTest, RequeryOnAHandlerDeletedElsewhereLeavesTheEnd)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(cache.rsCallHandler.find("Alias", "goodbyech"));
    // The row the recordset stands on is deleted by another connection.
    site.exec("DELETE FROM CallHandler WHERE Alias = 'goodbyech'");
    cache.RequeryAllRecordsets();
    // The requery leaves the recordset at its end rather than on a neighbouring row.
    EXPECT_TRUE(cache.rsCallHandler.isEOF());
}

TEST_F(RecordsetCacheTest, TheJoinedExtensionOfASubscribersHandlerReachesTheSubscribersRow)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(cache.rsCallHandler.find("Alias", "amoreno_ch"));
    // The handler's RecipientObjectID is the subscriber whose primary row of type 1 the write must
    // reach.
    const QString subscriber = cache.rsCallHandler.field("RecipientObjectID").toText();
    cache.rsCallHandler.setField("DTMFAccessID", "2991");
    cache.rsCallHandler.update();
    EXPECT_EQ(
        site.scalar("SELECT DTMFAccessID FROM DTMFAccessID WHERE ParentObjectID = ? AND IsPrimaryID = 1 AND ParentObjectIDType = 1",
                    {subscriber})
            .toText(),
        "2991");
    // The joined column reads back the written digits at once, without a requery.
    EXPECT_EQ(cache.rsCallHandler.field("DtmfAccessId").toText(), "2991");

    site.exec("DELETE FROM DTMFAccessID WHERE DTMFAccessID = '2991'");
    cache.RequeryAllRecordsets();
    // Once the row is deleted elsewhere and requeried, the joined column is null, so the next
    // write has no row to update.
    ASSERT_TRUE(cache.rsCallHandler.field("DtmfAccessId").isNull());
    cache.rsCallHandler.setField("DTMFAccessID", "2992"); // a subscriber without a row gets one
    cache.rsCallHandler.update();
    EXPECT_EQ(
        site.scalar("SELECT count(*) FROM DTMFAccessID WHERE ParentObjectID = ? AND DTMFAccessID = '2992'", {subscriber}).toInt32(),
        1);

    // A subscriber another program deleted, its handler left, gets none: nothing would find it.
    site.execute("DELETE FROM DTMFAccessID WHERE ParentObjectID = ?", {subscriber});
    // The handler row stays while its subscriber is gone.
    site.execute("DELETE FROM Subscriber WHERE SubscriberObjectID = ?", {subscriber});
    cache.rsCallHandler.setField("DTMFAccessID", "2993");
    try {
        cache.rsCallHandler.update();
        ADD_FAILURE() << "written for a deleted subscriber";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::RowCannotBeLocated);
    }
    // The refusal leaves no extension row behind for the deleted subscriber.
    EXPECT_EQ(site.scalar("SELECT count(*) FROM DTMFAccessID WHERE ParentObjectID = ?", {subscriber}).toInt32(), 0);
}

// A row whose ordering column another program changed moves to its place at the next requery,
// rather than being read again where it stood.
TEST_F(RecordsetCacheTest, ARowWhoseOrderingColumnChangedElsewhereMovesToItsPlace)
{
    ASSERT_TRUE(open());
    const struct {
        Recordset* rs;
        const char* table;
        const char* key;
        const char* ordering;
    } cases[] = {
        {&cache.rsMenuentry, "MenuEntry", "MenuEntryObjectID", "ParentObjectID"},
        {&cache.rsMessagingRule, "MessagingRule", "MessagingRuleObjectID", "ParentObjectID"},
        {&cache.rsContactRule, "ContactRule", "ContactRuleObjectID", "ParentObjectID"},
        {&cache.rsInterviewQuestion, "InterviewQuestion", "InterviewQuestionObjectID", "Alias"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        c.rs->moveFirst();
        const QString first = c.rs->field(c.key).toText();
        // '~' is 0x7E, above ASCII letters, digits and the braces of the ids, so '~last' sorts
        // after every other value of the ordering column.
        site.execute(QString("UPDATE %1 SET %2 = '~last' WHERE %3 = ?").arg(c.table, c.ordering, c.key), {first});
        cache.RequeryAllRecordsets();
        // The changed row, first until now, must be found last after the requery.
        c.rs->moveLast();
        EXPECT_EQ(c.rs->field(c.key).toText(), first);
    }
}

TEST_F(RecordsetCacheTest, CloseTwiceChangesNothing)
{
    ASSERT_TRUE(open());
    cache.CloseDatabaseRecordsets();
    for (Recordset* rs : all())
        EXPECT_FALSE(rs->isOpen());
    // A second close on already closed recordsets must not throw or assert.
    cache.CloseDatabaseRecordsets();
}

// A shown page marks its object's rows by their keys, wherever lookups left the shared rows: a
// change another program made since is refused though a requery read it. A column no page marks
// is checked against the value read, and the database log says so unless the writer expects it.
TEST_F(RecordsetCacheTest, APageMarksWhatItShowsByKeyAndAnUnmarkedCheckIsLogged)
{
    ASSERT_TRUE(open());
    const QString ben = site.scalar("SELECT SubscriberObjectID FROM Subscriber WHERE Alias = 'bcarter'").toText();
    const QString benHandler = site.scalar("SELECT CallHandlerObjectID FROM CallHandler WHERE Alias = 'bcarter_ch'").toText();
    Recordset& subscribers = cache.rsSubscriber;
    Recordset& handlers = cache.rsCallHandler;
    ASSERT_TRUE(subscribers.find("Alias", "amoreno"));
    ASSERT_TRUE(handlers.find("Alias", "salesch"));
    // The tree may have left the greetings and rules narrowed to another handler.
    const QString sales = handlers.field("CallHandlerObjectID").toText();
    // These filters narrow the greetings and rules to another handler, so marking must reach its
    // rows by key and not through the current positions.
    cache.rsMessagingRule.setFilter("ParentObjectID", sales);
    cache.rsContactRule.setFilter("ParentObjectID", sales);
    // Marking the subscriber's page must leave the positions and filters of the shared recordsets
    // as they were.
    cache.markPageShown(RecordsetCache::ShownPage::Subscriber, benHandler);
    EXPECT_EQ(subscribers.field("Alias").toText(), "amoreno");
    EXPECT_EQ(handlers.field("Alias").toText(), "salesch");
    // Filters are cleared so the later finds can reach the marked handler's greeting and rule.
    cache.rsMessagingRule.clearFilter();
    cache.rsContactRule.clearFilter();

    auto ruleId = [&](const char* table, const char* key) {
        return site
            .scalar(QString("SELECT %1 FROM %2 WHERE ParentObjectID = ? AND Alias = 'Standard'").arg(key, table), {benHandler})
            .toText();
    };
    const QString greeting = ruleId("MessagingRule", "MessagingRuleObjectID");
    const QString rule = ruleId("ContactRule", "ContactRuleObjectID");
    // All four changes happen after the page was marked; the requery reads them, but the marks
    // still hold the values the page showed.
    site.execute("UPDATE Subscriber SET ExitAction = 1, FirstName = 'Benjamin' WHERE SubscriberObjectID = ?", {ben});
    site.execute("UPDATE CallHandler SET MaxMsgLen = 99 WHERE CallHandlerObjectID = ?", {benHandler});
    site.execute("UPDATE MessagingRule SET Reprompts = 7 WHERE MessagingRuleObjectID = ?", {greeting});
    site.execute("UPDATE ContactRule SET TransferRings = 9 WHERE ContactRuleObjectID = ?", {rule});
    cache.RequeryAllRecordsets();
    const struct {
        Recordset* rs;
        const char* key;
        QString id;
        const char* column;
        // Each value differs from both the marked one and the one written elsewhere.
        Variant value;
    } refused[] = {
        {&subscribers, "SubscriberObjectID", ben, "ExitAction", 4},
        {&handlers, "CallHandlerObjectID", benHandler, "MaxMsgLen", 30},
        {&cache.rsMessagingRule, "MessagingRuleObjectID", greeting, "Reprompts", 2},
        {&cache.rsContactRule, "ContactRuleObjectID", rule, "TransferRings", 3},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.column);
        c.rs->moveFirst();
        ASSERT_TRUE(c.rs->find(c.key, c.id));
        c.rs->setField(c.column, c.value);
        try {
            c.rs->update();
            ADD_FAILURE() << "written over a change the page did not show";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), ErrorNumber::RowCannotBeLocated);
            // The pending edit is discarded so the next case starts from an unchanged row.
            c.rs->cancelUpdate();
        }
    }

    DatabaseLog log;
    subscribers.moveFirst();
    ASSERT_TRUE(subscribers.find("SubscriberObjectID", ben));
    subscribers.setField("FirstName", "Ben");
    // FirstName is a column the page does not mark, so it is checked against the value the requery
    // read, and this write succeeds.
    subscribers.update();
    // The log holds exactly one line: kUnmarkedCheck followed by the view and the column.
    EXPECT_EQ(log.text(), QString(kUnmarkedCheck) + "vw_Subscriber.FirstName");
    subscribers.setField("LastName", "Carter-Jones");
    subscribers.update(Recordset::Unmarked::Expected);
    // The expected unmarked check adds nothing, so the log is unchanged.
    EXPECT_EQ(log.text(), QString(kUnmarkedCheck) + "vw_Subscriber.FirstName");
}

// The steps of a query's plan that read a table whole more than once: an automatic index (the
// planner's guess, made by reading the table whole, and useless when the guess was wrong), and a
// scan that runs for each row of another loop or of an outer query.
QStringList repeatedReads(SqliteDb& db, const QString& sql)
{
    // Holds columns 0, 1 and 3 of EXPLAIN QUERY PLAN: the step's id, its parent's id and its
    // detail text.
    struct Step {
        int id;
        int parent;
        QString detail;
    };
    std::vector<Step> steps;
    Statement plan(db, "EXPLAIN QUERY PLAN " + sql);
    while (plan.step())
        steps.push_back({plan.column(0).toInt32(), plan.column(1).toInt32(), plan.column(3).toText()});
    // Only SCAN and SEARCH steps are loops whose rows can drive a later step.
    const auto isLoop = [](const Step& s) { return s.detail.startsWith("SCAN ") || s.detail.startsWith("SEARCH "); };
    QStringList found;
    for (auto step = steps.begin(); step != steps.end(); ++step) {
        // An automatic index is counted at once, because building it reads the table whole.
        bool repeated = step->detail.contains("AUTOMATIC");
        if (step->detail.startsWith("SCAN ")) {
            // A SCAN that comes after a sibling loop under the same parent runs once for each of
            // that loop's rows: SCAN a then SCAN b counts b, while SCAN a then SEARCH b counts
            // nothing.
            repeated |= std::any_of(steps.begin(), step, [&](const Step& s) { return s.parent == step->parent && isLoop(s); });
            // Walks up the parents until a top-level step (parent 0); any CORRELATED ancestor
            // means the scan is repeated for each row of the outer query.
            for (auto up = step; up != steps.end() && up->parent != 0;) {
                // If no step has the parent's id, up becomes end and the walk stops.
                up = std::find_if(steps.begin(), steps.end(), [&](const Step& s) { return s.id == up->parent; });
                repeated |= up != steps.end() && up->detail.startsWith("CORRELATED");
            }
        }
        if (repeated)
            found << step->detail;
    }
    return found;
}

QStringList rowLines(SqliteDb& db, const QString& sql)
{
    // The first line holds the column names, so two sources that differ only in column order or
    // naming also compare unequal.
    const QueryResult result = runQuery(db, sql);
    QStringList lines{result.columns.join('|')};
    for (const auto& row : result.rows) {
        QStringList cells;
        for (const Variant& v : row)
            cells << (v.isNull() ? QString("<null>") : v.toText());
        lines << cells.join('|');
    }
    return lines;
}

// Another program may leave the planner's statistics missing or stale: a table it rebuilt has
// none, nor has a database never analysed. With statistics as written or missing, each source of
// the cache reads every table it needs at most once. The handlers' join, a text of the program's
// own, holds so even where stale statistics mislead the planner; the views' look-ups are the
// server's and go by what its statistics say. The join's rows stay those of its text as first
// written, in their order, odd rows included.
TEST(RecordsetCachePlans, EverySourceReadsEachTableOnceWhateverTheStatisticsSay)
{
    const struct {
        const char* statistics;
        std::function<void(SqliteDb&)> leave;
        bool onlyTheJoin;
        // When false, the join must not use the index at all.
        bool primaryIndexAsTheSchemaMakesIt = true; // else the join does without it
    } cases[] = {
        {"as written", [](SqliteDb&) {}, false},
        {"none for the call handlers", [](SqliteDb& db) { db.exec("DELETE FROM sqlite_stat1 WHERE tbl = 'CallHandler'"); }, false},
        {"none at all", [](SqliteDb& db) { db.exec("DROP TABLE sqlite_stat1"); }, false},
        {"the call handlers rebuilt", [](SqliteDb& db) { rebuildTable(db, "CallHandler", true); }, false},
        {"stale for the extensions, taken when there were two",
         [](SqliteDb& db) {
             // In sqlite_stat1 the first number is the row count and the next the rows per index
             // key, so '2' and '2 1' claim a two-row table with unique keys.
             db.exec("UPDATE sqlite_stat1 SET stat = CASE WHEN idx IS NULL THEN '2' ELSE '2 1' END WHERE tbl = 'DTMFAccessID'");
         },
         true},
        {"as written, the primary extensions' index made by the digits",
         [](SqliteDb& db) {
             // The index keeps its name and condition but now covers the digits rather than
             // ParentObjectID, and ANALYZE records statistics for it.
             db.exec("DROP INDEX DTMFAccessID_Primary;"
                     "CREATE INDEX DTMFAccessID_Primary ON DTMFAccessID(DTMFAccessID) WHERE IsPrimaryID = 1; ANALYZE");
         },
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statistics);
        FixtureSite site(LargeSiteSizes{300, 100, 3, 2, 5});
        // A handler that is neither kind, extensions named in other letter case, subscribers'
        // extensions of another type and objects whose only extension is not primary.
        site.exec("UPDATE CallHandler SET IsPrimary = 2 WHERE rowid IN (3, 250);"
                  "UPDATE DTMFAccessID SET ParentObjectID = lower(ParentObjectID) WHERE rowid % 5 = 0;"
                  "UPDATE DTMFAccessID SET ParentObjectIDType = 3 WHERE ParentObjectIDType = 1 AND rowid % 7 = 0;"
                  "UPDATE DTMFAccessID SET IsPrimaryID = 0 WHERE rowid % 11 = 0;");
        {
            // The block closes this connection before the cache opens its own.
            SqliteDb db(site.databasePath(), SqliteDb::Mode::ReadWrite);
            c.leave(db);
        }
        ConnectionFactory connections(site.rootPath(), registerServerFunctions);
        RecordsetCache cache(connections);
        ASSERT_TRUE(cache.OpenDatabaseRecordsets(ConnectionFactory::connectionStringFor("TESTHOST")));
        SqliteDb& db = cache.rsCallHandler.activeConnection()->db();
        const Recordset* sources[] = {&cache.rsCallHandler, &cache.rsMenuentry,        &cache.rsMessagingRule,
                                      &cache.rsContactRule, &cache.rsInterviewHandler, &cache.rsInterviewQuestion,
                                      &cache.rsSubscriber,  &cache.rsDistributionList, &cache.rsDTMFAccessID,
                                      &cache.rsCOS,         &cache.rsLocation,         &cache.rsNameLookupHandler,
                                      &cache.rsSchedule};
        for (const Recordset* rs : sources) {
            // Cases that mislead the planner check only the join, skipping the twelve other
            // sources.
            if (c.onlyTheJoin && rs != &cache.rsCallHandler)
                continue;
            EXPECT_EQ(repeatedReads(db, rs->source()), QStringList()) << rs->source().toStdString();
        }

        const QString join = cache.rsCallHandler.source();
        const QueryResult plan = runQuery(db, "EXPLAIN QUERY PLAN " + join);
        EXPECT_EQ(std::any_of(plan.rows.begin(), plan.rows.end(),
                              [](const auto& step) {
                                  // "(ParentObjectID=?)" shows the index being searched by parent
                                  // id, which is how the join is meant to use it.
                                  return step[3].toText().contains("USING INDEX DTMFAccessID_Primary (ParentObjectID=?)");
                              }),
                  c.primaryIndexAsTheSchemaMakesIt);
        EXPECT_EQ(std::any_of(plan.rows.begin(), plan.rows.end(),
                              [](const auto& step) { return step[3].toText().contains("DTMFAccessID_Primary"); }),
                  c.primaryIndexAsTheSchemaMakesIt);
        // The join's rows, header included, must match the first-written text's line for line,
        // order included.
        EXPECT_EQ(rowLines(db, join), rowLines(db, kHandlerJoinAsFirstWritten));
        // Closed before the site goes out of scope at the end of the iteration.
        cache.CloseDatabaseRecordsets();
    }
}

} // namespace
