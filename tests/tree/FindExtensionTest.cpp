#include "tree/FindExtension.h"

#include "db/Query.h"
#include "db/Sqlite.h"
#include "fixtures/DatabaseLog.h"
#include "fixtures/FindExtensionText.h"
#include "fixtures/MainWindowFixture.h"
#include "server/ServerFunctions.h"

#include <QAction>
#include <gtest/gtest.h>

namespace {

// Chloe's direct line is the sales number; a subscriber of another site of the domain shares
// Alice's extension; a partner's of another domain does too, and is none of ours.
const char kSharedNumbers[] =
    "INSERT INTO DTMFAccessID (DTMFAccessID, ParentObjectID, ParentObjectIDType, IsPrimaryID) "
    "SELECT '120', SubscriberObjectID, 1, 0 FROM Subscriber WHERE Alias = 'cnovak';"
    "INSERT INTO GlobalLocation VALUES ('{00000000-0000-0000-0000-00000000000A}', 'Harbour', 'brightwater.local');"
    "INSERT INTO GlobalLocation VALUES ('{00000000-0000-0000-0000-00000000000B}', 'Partner', 'partner.local');"
    "INSERT INTO GlobalSubscriber VALUES ('{00000000-0000-0000-0000-0000000000A1}', 'harbour', 'Harbour Desk', "
    "'{00000000-0000-0000-0000-00000000000A}');"
    "INSERT INTO GlobalSubscriber VALUES ('{00000000-0000-0000-0000-0000000000B1}', 'partner', 'Partner Desk', "
    "'{00000000-0000-0000-0000-00000000000B}');"
    "INSERT INTO DTMFAccessID (DTMFAccessID, ParentObjectID, ParentObjectIDType, IsPrimaryID) VALUES "
    "('2001', '{00000000-0000-0000-0000-0000000000A1}', 1, 1), ('2001', '{00000000-0000-0000-0000-0000000000B1}', 1, 1);";

const QString kHeading = QStringLiteral("That extension is in use by the following objects:\r\n");

QStringList rowsOf(SqliteDb& db, const QString& sql, const QString& extension)
{
    QStringList out;
    for (const auto& row : runQuery(db, sql, {extension}).rows) {
        QStringList cells;
        for (const Variant& v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.textOrEmpty());
        out << cells.join('|');
    }
    return out;
}

// Every extension of the site, and digits nobody uses, give the rows of the whole-domain query in
// its order, under either view of the handlers. On a site of some size the plan reaches every
// table of more than a few rows through an index (the demo's tables are all small).
void expectTheWholeDomainQuerysRows(const FixtureSite& site, int atLeast, bool indexesOnly)
{
    SqliteDb db(site.databasePath(), SqliteDb::Mode::ReadWrite);
    registerServerFunctions(db.handle());
    QStringList extensions{QStringLiteral("0"), QStringLiteral("99999999")};
    for (const auto& row : runQuery(db, "SELECT DISTINCT DTMFAccessID FROM DTMFAccessID").rows)
        extensions << row[0].toText();
    int found = 0;
    for (const QString& extension : extensions) {
        SCOPED_TRACE(extension.toStdString());
        const QStringList rows = rowsOf(db, FindExtension::query(), extension);
        for (bool nonPrimaryView : {true, false})
            EXPECT_EQ(rows, rowsOf(db, findExtensionAsFirstWritten(QStringLiteral("?1"), nonPrimaryView), extension));
        found += int(rows.size());
    }
    EXPECT_GE(found, atLeast);
    for (const auto& step : runQuery(db, "EXPLAIN QUERY PLAN " + FindExtension::query(), {QStringLiteral("1")}).rows) {
        const QString detail = step.back().toText();
        // Only a table of a few rows may be read whole.
        if (indexesOnly && detail.startsWith("SCAN ") && detail != "SCAN t") {
            EXPECT_LT(runQuery(db, "SELECT count(*) FROM " + detail.mid(5)).rows[0][0].toInt32(), 10) << detail.toStdString();
        }
    }
}

TEST(FindExtensionQuery, GivesTheRowsOfTheWholeDomainQueryThroughIndexesOnly)
{
    FixtureSite demo;
    demo.exec(kSharedNumbers);
    demo.exec("UPDATE CallHandler SET IsPrimary = 2 WHERE Alias = 'salesch'");
    expectTheWholeDomainQuerysRows(demo, 20, false);

    FixtureSite generated(LargeSiteSizes{120, 40, 4, 3, 6});
    expectTheWholeDomainQuerysRows(generated, 150, true);
    generated.exec("DROP TABLE sqlite_stat1");
    expectTheWholeDomainQuerysRows(generated, 150, true);
}

// Extensions > "Find extension in database" in the demo site's window.
class FindExtensionTest : public ::testing::Test {
protected:
    // Starts the window; the site and the registry may be changed first.
    void start() { ASSERT_TRUE(f.load()); }

    // The command with the given answer to its input box; the messages it showed.
    QStringList find(const QString& answer)
    {
        f.prompts.messages.clear();
        f.prompts.typeNext(answer);
        f.control<QAction>("mnuFindExtension")->trigger();
        return f.prompts.messages;
    }

    MainWindowFixture f;
};

TEST_F(FindExtensionTest, ReportsEveryObjectOfTheDialingDomainThatUsesTheExtension)
{
    f.site.exec(kSharedNumbers);
    start();
    struct Case {
        const char* answer;
        QStringList entries; // in any order
    };
    const Case cases[] = {
        {"110", {"Extension= 110 is owned by Call Handler with a Display Name= Operator.  "}},
        {" 110", {"Extension= 110 is owned by Call Handler with a Display Name= Operator.  "}},
        {"300", {"Extension= 300 is owned by Inteview Handler with a Display Name= Customer Feedback.  "}},
        {"400", {"Extension= 400 is owned by Directory Handler with a Display Name= Company Directory.  "}},
        {"500", {"Extension= 500 is owned by Distribution List with a Display Name= All Employees.  "}},
        {"7999", {"Extension= 7999 is owned by Location Object with a Display Name= Brightwater Headquarters.  "}},
        // Her own extension reaches Alice twice in the search; she is reported once.
        {"2001",
         {"Extension= 2001 is owned by Subscriber with a Display Name= Alice Moreno.  ",
          "Extension= 2001 is owned by Subscriber with a Display Name= Harbour Desk.  "}},
        {"5000", {"Extension= 5000 is owned by Subscriber with a Display Name= Farid Haddad.  "}},
        {"120",
         {"Extension= 120 is owned by Call Handler with a Display Name= Sales.  ",
          "Extension= 120 is owned by Subscriber with a Display Name= Chloe Novak.  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const QStringList shown = find(QString::fromLatin1(c.answer));
        ASSERT_EQ(shown.size(), 1);
        ASSERT_TRUE(shown[0].startsWith(kHeading)) << shown[0].toStdString();
        QStringList entries = shown[0].mid(kHeading.size()).split(".  ", Qt::SkipEmptyParts);
        for (QString& e : entries)
            e += ".  ";
        entries.sort();
        QStringList expected = c.entries;
        expected.sort();
        EXPECT_EQ(entries, expected);
        EXPECT_TRUE(shown[0].endsWith(".  "));
    }
    EXPECT_EQ(f.prompts.prompts.last(), "Enter extension number to find");
}

const QString kDigitsMissing = "The index DTMFAccessID_Digits is missing: the statements that name it are planned without it";
const QString kDigitsForeign =
    "The index DTMFAccessID_Digits is not the one the statements that name it expect: they are planned without it";

// Each search opens a connection of its own; what they meet of the index is told once a run.
QStringList linesNamingTheDigitsIndex(const DatabaseLog& log)
{
    return log.linesWith("DTMFAccessID_Digits");
}

// The search names the index on the digits to fix its plan. Where another program dropped it, or
// made an index of that name otherwise, before the window opened or while it is open, the search
// runs without it, and the log says so once however often the administrator searches.
TEST(FindExtensionIndexes, FindsTheExtensionWhereAnotherProgramDroppedOrChangedTheIndexItNames)
{
    const struct {
        const char* what;
        const char* change;
        bool used; // by the plan
        QString note;
    } cases[] = {
        {"dropped", "DROP INDEX DTMFAccessID_Digits", false, kDigitsMissing},
        {"made on another table",
         "DROP INDEX DTMFAccessID_Digits; CREATE INDEX DTMFAccessID_Digits ON CallHandler(CallHandlerObjectID)", false,
         kDigitsForeign},
        {"made on another column",
         "DROP INDEX DTMFAccessID_Digits; CREATE INDEX DTMFAccessID_Digits ON DTMFAccessID(ParentObjectID)", false, kDigitsForeign},
        {"made by an expression",
         "DROP INDEX DTMFAccessID_Digits; CREATE INDEX DTMFAccessID_Digits ON DTMFAccessID(lower(DTMFAccessID))", false,
         kDigitsForeign},
        // The handlers' index made so as well: the window starts and shows the handlers all the same.
        {"made by an expression, with the index of primary extensions",
         "DROP INDEX DTMFAccessID_Digits; CREATE INDEX DTMFAccessID_Digits ON DTMFAccessID(lower(DTMFAccessID)); "
         "DROP INDEX DTMFAccessID_Primary; "
         "CREATE UNIQUE INDEX DTMFAccessID_Primary ON DTMFAccessID(lower(ParentObjectID)) WHERE IsPrimaryID = 1",
         false, kDigitsForeign},
        // Not named any more; the planner itself takes it for the primary rows.
        {"made partial",
         "DROP INDEX DTMFAccessID_Digits; CREATE INDEX DTMFAccessID_Digits ON DTMFAccessID(DTMFAccessID) WHERE IsPrimaryID = 1",
         true, kDigitsForeign},
        {"made again", "DROP INDEX DTMFAccessID_Digits; CREATE INDEX DTMFAccessID_Digits ON DTMFAccessID (DTMFAccessID)", true, {}},
    };
    for (const bool whileOpen : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (whileOpen ? ", while the window is open" : ", before it opens"));
            MainWindowFixture f;
            if (!whileOpen)
                f.site.exec(c.change);
            const DatabaseLog log;
            ASSERT_TRUE(f.load());
            EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
            if (whileOpen)
                f.site.exec(c.change);
            for (int search = 0; search < 3; ++search) {
                f.prompts.typeNext("110");
                f.control<QAction>("mnuFindExtension")->trigger();
            }
            EXPECT_EQ(f.prompts.messages,
                      QStringList(3, kHeading + "Extension= 110 is owned by Call Handler with a Display Name= Operator.  "));
            EXPECT_EQ(linesNamingTheDigitsIndex(log), c.note.isEmpty() ? QStringList() : QStringList{c.note});

            SqliteDb db(f.site.databasePath(), SqliteDb::Mode::ReadWrite);
            registerServerFunctions(db.handle());
            db.expectIndex(FindExtension::digitsIndex());
            bool used = false;
            for (const auto& step : runQuery(db, "EXPLAIN QUERY PLAN " + FindExtension::query(), {QStringLiteral("1")}).rows)
                used = used || step.back().toText().contains("DTMFAccessID_Digits");
            EXPECT_EQ(used, c.used);
        }
    }
}

// Told once is told for the run, whichever search meets it, until the index changes again.
TEST(FindExtensionIndexes, EachChangeOfTheIndexIsToldOnceWhileTheWindowIsOpen)
{
    MainWindowFixture f;
    ASSERT_TRUE(f.load());
    const DatabaseLog log;
    const struct {
        const char* change;
        QStringList told;
    } steps[] = {
        {"DROP INDEX DTMFAccessID_Digits", {kDigitsMissing}},
        {"CREATE INDEX DTMFAccessID_Digits ON DTMFAccessID(DTMFAccessID)", {kDigitsMissing}},
        {"DROP INDEX DTMFAccessID_Digits; CREATE INDEX DTMFAccessID_Digits ON DTMFAccessID(lower(DTMFAccessID))",
         {kDigitsMissing, kDigitsForeign}},
        {"DROP INDEX DTMFAccessID_Digits", {kDigitsMissing, kDigitsForeign, kDigitsMissing}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        f.site.exec(step.change);
        for (int search = 0; search < 2; ++search) {
            f.prompts.messages.clear();
            f.prompts.typeNext("110");
            f.control<QAction>("mnuFindExtension")->trigger();
            EXPECT_EQ(f.prompts.messages,
                      QStringList{kHeading + "Extension= 110 is owned by Call Handler with a Display Name= Operator.  "});
        }
        EXPECT_EQ(linesNamingTheDigitsIndex(log), step.told);
    }
}

TEST_F(FindExtensionTest, RefusesWhatIsNotDigitsAndSaysWhenNothingUsesTheExtension)
{
    start();
    EXPECT_TRUE(find("").isEmpty()); // Cancel gives the empty text as well
    for (const char* answer : {"12a", "-5", "1.5", "1E3"})
        EXPECT_EQ(find(answer), QStringList{"Please enter only digits"}) << answer;
    EXPECT_EQ(find("999"), QStringList{"No objects using that extension were found in the dialing domain"});
    EXPECT_EQ(find("0110"), QStringList{"No objects using that extension were found in the dialing domain"});
}

TEST_F(FindExtensionTest, BelowServer4_0_2_120TheCallHandlersAreReadWithoutTheNonPrimaryView)
{
    f.setVersion(0x00040000, 0x00020077); // 4.0(2.119)
    // The older server has no such view; the search must not need it.
    f.site.exec("DROP VIEW vw_Callhandler_NonPrimary");
    start();
    EXPECT_EQ(find("110"), QStringList{kHeading + "Extension= 110 is owned by Call Handler with a Display Name= Operator.  "});
    EXPECT_EQ(find("2002"), QStringList{kHeading + "Extension= 2002 is owned by Subscriber with a Display Name= Ben Carter.  "});
}

TEST_F(FindExtensionTest, AQueryThatFailsEndsAfterItsMessageAndARowWithoutANameIsLeftOut)
{
    f.site.exec("UPDATE CallHandler SET TextName = NULL WHERE Alias = 'operatorch'");
    start();
    EXPECT_EQ(find("110"),
              (QStringList{"(error):94 (Invalid use of Null) in procedure mnuFindExtension_Click of Form frmMain", kHeading}));

    f.site.exec("DROP TABLE GlobalSubscriber");
    const QStringList shown = find("110");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("(error):-2147467259 (")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(") in procedure mnuFindExtension_Click of Form frmMain")) << shown[0].toStdString();
}

} // namespace
