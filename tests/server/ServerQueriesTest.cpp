// The program's own SQL texts, built the way the program builds them, run against the demo site.

#include "ServerTestSupport.h"
#include "fixtures/FindExtensionText.h"
#include "fixtures/FixtureSite.h"
#include "fixtures/HandlerJoinText.h"
#include "fixtures/ReferenceQueries.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A query text with the values its "?1", "?2" are bound to.
struct Query {
    // Not explicit, so a bare QString converts to a Query with no values; the tests rely on this
    // when they pass plain SQL texts to rows(). It is also why withPattern can return {head +
    // tail} alone.
    Query(const QString& text, std::vector<Variant> bound = {})
        : sql(text),
          values(std::move(bound))
    {
    }
    QString sql;
    // Empty when the text has no placeholder, for example when a search pattern starts with "*".
    std::vector<Variant> values;
};

// The tests below expect this join to give exactly one row per handler (15 on the demo site) and
// to name its first column DtmfAccessId.
const QString& kCallHandlerCache = kHandlerJoinAsFirstWritten;

// Finds who uses an extension anywhere in a dialing domain: ?1 is the domain, ?2 the digits. The
// tests expect "BRIGHTWATER.LOCAL" to find the same row as "brightwater.local", so the domain
// comparison ignores case on this schema.
Query extensionUseGlobal(const QString& domain, const QString& extension)
{
    // GlobalLocation is listed with a comma, a cross join, and is tied to the subscriber only by
    // the LocationObjectID condition in WHERE. No IsPrimaryID condition is set, so a subscriber's
    // further extensions match too.
    return {
        QStringLiteral("Select GlobalSubscriber.Alias, GlobalSubscriber.DisplayName, GlobalSubscriber.SubscriberObjectID, "
                       "GlobalLocation.TextName, GlobalLocation.DialingDomainName, DTMFAccessID.DTMFAccessID From "
                       "GlobalLocation, DTMFAccessID inner join GlobalSubscriber on "
                       "GlobalSubscriber.SubscriberObjectID=DTMFAccessID.ParentOBjectID WHERE "
                       "GlobalLocation.DialingDomainName=?1 AND GlobalLocation.LocationObjectID=GlobalSubscriber.LocationObjectID "
                       "AND DTMFAccessID.DTMFAccessID=?2"),
        {domain, extension}};
}

// The inner join to Subscriber drops every extension row whose parent is not a subscriber. A
// handler's digits such as "110" therefore give no row.
Query extensionUseLocal(const QString& extension)
{
    return {QStringLiteral("Select Subscriber.Alias, Subscriber.DisplayName, Subscriber.SubscriberObjectID, "
                           "DTMFAccessID.DTMFAccessID From DTMFAccessID inner join Subscriber on "
                           "Subscriber.SubscriberObjectID=DTMFAccessID.ParentOBjectID WHERE DTMFAccessID.DTMFAccessID=?1"),
            {extension}};
}

// The object list reads the alias, display name, extension and id by position, 0 to 3. IsPrimary=0
// keeps subscribers' own handlers out, leaving five handlers on the demo site.
const QString kObjectListCallHandlers = QStringLiteral(
    "SELECT Alias, TextName as 'Display Name', DTMFAccessID as Extension, CallHandlerObjectID FROM vw_CallHandler WHERE "
    "IsPrimary=0 ORDER BY Alias");
// The extension is taken from the subscriber's own handler. Column 3, named Junk, holds that
// handler's alias, and columns 6 and 7 hold the subscriber and handler ids. Only subscriber types
// 1 and 3 are listed.
const QString kObjectListSubscribers = QStringLiteral(
    "SELECT vw_subscriber.Alias, vw_subscriber.DisplayName as 'Display Name', vw_callhandler.DTMFAccessID as Extension, "
    "vw_callhandler.alias as Junk, vw_subscriber.FirstName as 'First Name', vw_subscriber.LastName as 'Last Name', "
    "vw_subscriber.SubscriberObjectID, vw_callhandler.callHandlerObjectID FROM vw_Subscriber INNER JOIN vw_CallHandler ON "
    "vw_Subscriber.CallHandlerObjectID=vw_CallHandler.CallHandlerObjectID WHERE vw_Subscriber.SubscriberType IN (1,3) ORDER "
    "BY vw_Subscriber.Alias");
// Extension may be null, as for the interview template, which has no digits.
const QString kObjectListInterviewHandlers = QStringLiteral(
    "SELECT Alias, TextName as 'Display Name', DTMFAccessID as Extension, InterviewHandlerObjectID FROM vw_InterviewHandler "
    "ORDER BY Alias");
const QString kObjectListDirectoryHandlers =
    QStringLiteral("SELECT Alias, TextName as 'Display Name', DTMFAccessID as Extension, NameLookupHandlerObjectID FROM "
                   "vw_NameLookupHandler ORDER BY Alias");

// The target id is bound as ?1 of the shared reference query text.
Query referencingSubscribers(const QString& id)
{
    return {ReferenceQueries::subscribers, {id}};
}

Query referencingHandlers(const QString& id)
{
    return {ReferenceQueries::callHandlers, {id}};
}

// The find-extension text as the program first built it, the digits bound.
Query findExtension(const QString& extension, bool nonPrimaryView)
{
    // The placeholder "?1" is given to the builder as if it were the digits, so the built text
    // carries a parameter and the extension is bound rather than spliced into the SQL.
    // nonPrimaryView is passed through unchanged.
    return {findExtensionAsFirstWritten(QStringLiteral("?1"), nonPrimaryView), {extension}};
}

// The search dialogs: a pattern starting with "*" adds no condition; in the pattern every "*"
// becomes "%". The condition ends with the compared column and LIKE.
Query withPattern(const QString& head, const QString& condition, QString pattern, const QString& tail)
{
    // Example: condition "AND (vw_Subscriber.FirstName LIKE " with pattern "al*" gives head + "AND
    // (vw_Subscriber.FirstName LIKE ?1) " + tail, with "al%" bound. Any pattern starting with "*",
    // even "*team", returns head + tail with no condition, so every row matches.
    if (pattern.startsWith(QLatin1Char('*')))
        return {head + tail};
    // The "?1) " closes the parenthesis the condition opened. pattern is a copy, so replace()
    // leaves the caller's text alone. Only "*" is turned into "%"; a "%" or "_" typed by the user
    // stays a LIKE wildcard.
    return {head + condition + QStringLiteral("?1) ") + tail, {pattern.replace(QLatin1Char('*'), QLatin1Char('%'))}};
}

// The head already has a WHERE clause, so conditions passed here must start with AND. The GROUP BY
// tail folds duplicate joined rows into one.
Query subscriberSearch(const QString& condition, const QString& pattern)
{
    return withPattern(QStringLiteral("SELECT vw_Subscriber.Alias, vw_Subscriber.DisplayName,vw_CallHandler.DtmfAccessId, "
                                      "vw_Subscriber.FirstName,vw_Subscriber.LastName , vw_CallHandler.CallHandlerObjectId "
                                      "FROM vw_CallHandler INNER JOIN vw_Subscriber ON "
                                      "vw_CallHandler.CallHandlerObjectId = vw_Subscriber.CallHandlerObjectId "
                                      "WHERE (vw_Subscriber.SubscriberType IN (1,3))"),
                       condition, pattern,
                       QStringLiteral("GROUP BY vw_Subscriber.Alias, vw_Subscriber.DisplayName, vw_CallHandler.DtmfAccessId, "
                                      "vw_Subscriber.FirstName,vw_Subscriber.LastName , vw_CallHandler.CallHandlerObjectId"));
}

// IsPrimary<>1 keeps subscribers' own handlers out of the result. Conditions start with " AND"
// because the head already filters.
Query callHandlerSearch(const QString& condition, const QString& pattern)
{
    return withPattern(
        QStringLiteral("SELECT Alias, TextName,DtmfAccessId, CallHandlerObjectId FROM vw_CallHandler WHERE (IsPrimary<>1)"),
        condition, pattern, QStringLiteral("GROUP BY Alias, TextName, DtmfAccessId, CallHandlerObjectId ORDER BY Alias"));
}

// The head has no WHERE, so the condition must supply " WHERE (". With a "*" pattern the tail "
// ORDER BY Alias" follows the head directly.
Query interviewerSearch(const QString& condition, const QString& pattern)
{
    return withPattern(QStringLiteral("SELECT Alias, TextName, DtmfAccessId, InterviewHandlerObjectId FROM vw_InterviewHandler"),
                       condition, pattern, QStringLiteral(" ORDER BY Alias"));
}

// The tail is empty, so the rows come back in no set order; the test sorts the aliases before
// comparing.
Query distributionListSearch(const QString& condition, const QString& pattern)
{
    return withPattern(QStringLiteral("SELECT Alias, DisplayName,DtmfAccessId, SystemDListObjectId FROM vw_DistributionList"),
                       condition, pattern, QString());
}

// Like the interviewer search, the condition must begin with " WHERE". The tail groups the rows
// and orders them by alias.
Query directoryHandlerPick(const QString& condition, const QString& pattern)
{
    return withPattern(QStringLiteral("SELECT Alias, TextName,DtmfAccessId, NameLookupHandlerObjectId FROM vw_NameLookupHandler"),
                       condition, pattern,
                       QStringLiteral(" GROUP BY Alias, TextName, DtmfAccessId, NameLookupHandlerObjectId ORDER BY Alias"));
}

// Finds contact rules whose transfer number is the text. With exact false the text is wrapped as a
// substring pattern, so "201" binds "%201%" and matches "2010". The LEFT OUTER JOIN keeps rules of
// handlers that belong to no subscriber; their SubAlias column is then null.
Query transferStrings(const QString& text, bool exact)
{
    return {QStringLiteral(
                "SELECT vw_Subscriber.Alias as SubAlias, vw_Subscriber.DisplayName, vw_ContactRule.Alias as ContactAlias, "
                "vw_ContactRule.Extension, vw_CallHandler.IsPrimary, vw_CallHandler.Alias as HandlerAlias FROM "
                "vw_ContactRule INNER JOIN vw_CallHandler ON vw_ContactRule.ParentObjectID=vw_CallHandler.CallHandlerObjectID "
                "LEFT OUTER JOIN vw_Subscriber on vw_Subscriber.CallHandlerObjectID=vw_CallHandler.CallHandlerObjectID ")
                + (exact ? QStringLiteral("WHERE vw_ContactRule.Extension=?1")
                         : QStringLiteral("WHERE vw_ContactRule.Extension LIKE ?1")),
            {exact ? text : QStringLiteral("%") + text + QStringLiteral("%")}};
}

// gtest builds a new fixture object for each test. Each test therefore gets its own FixtureSite
// and connection, and UPDATEs made in one test do not touch another test's objects.
class ServerQueries : public ::testing::Test {
protected:
    // The initializer reads site, which works only because site is declared before db and so is
    // constructed first.
    ServerQueries()
        : db(openServerDb(site.databasePath()))
    {
    }

    // Both lookups compare Alias exactly and return the id as text, which the tests then bind or
    // compare with query results.
    QString handlerId(const QString& alias)
    {
        return db->scalar(QStringLiteral("SELECT CallHandlerObjectID FROM CallHandler WHERE Alias = ?"), {alias}).toText();
    }
    QString subscriberId(const QString& alias)
    {
        return db->scalar(QStringLiteral("SELECT SubscriberObjectID FROM Subscriber WHERE Alias = ?"), {alias}).toText();
    }
    // Binds query.values in order to the text's parameters and returns every row.
    Rows rows(const Query& query) { return queryRows(*db, query.sql, query.values); }

    FixtureSite site;
    // Declared after site, so it is destroyed first and never outlives the database file's owner.
    std::unique_ptr<SqliteDb> db;
};

// Each cache source must open and return a fixed count. For example, 15 * 12 is the demo site's 15
// handlers with 12 menu entries each.
TEST_F(ServerQueries, CacheSourcesOpenWithOneRowPerObject)
{
    const struct {
        const char* text;
        int rows;
    } sources[] = {
        {"Select * from vw_MenuEntry order by ParentObjectID", 15 * 12},
        {"Select * from vw_MessagingRule order by ParentObjectID", 15 * 6},
        {"Select * from vw_ContactRule order by ParentObjectID", 15 * 3},
        {"Select * from vw_InterviewHandler order by InterviewHandlerObjectID", 2},
        {"Select * from vw_InterviewQuestion order by Alias", 3},
        {"Select * from vw_Subscriber order by SubscriberObjectID", 10},
        {"Select * from vw_DistributionList order by SystemDListObjectID", 2},
        {"SELECT * FROM DTMFAccessID", 20},
        {"Select * from vw_COS order by COSObjectID", 3},
        {"Select * from vw_Location order by LocationObjectID", 1},
        {"Select * from vw_NameLookupHandler", 1},
        {"Select * from vw_Schedule", 3},
    };
    // Streaming source.text onto the failure message names the query that gave the wrong count.
    for (const auto& source : sources)
        EXPECT_EQ(int(rows(QString::fromLatin1(source.text)).size()), source.rows) << source.text;

    // The join finds at most one extension per handler, so no handler shows twice.
    Statement st(*db, kCallHandlerCache);
    // A Statement is only prepared, not stepped, so its column names can be read without fetching
    // a row.
    EXPECT_EQ(st.columnName(0), QStringLiteral("DtmfAccessId"));
    // 15 equals the row count of CallHandler, so no handler is lost or repeated by the join.
    EXPECT_EQ(int(rows(kCallHandlerCache).size()), 15);
}

// The cache query is pasted in through %1 as a subquery. Each handler's extension from it is set
// beside the one vw_CallHandler shows for the same id.
TEST_F(ServerQueries, CacheJoinAndCallHandlerViewAgreeOnEveryExtension)
{
    const Rows joined = rows(QStringLiteral("SELECT c.CallHandlerObjectID, j.DtmfAccessId, v.DTMFAccessID FROM CallHandler c "
                                            "JOIN (%1) j ON j.CallHandlerObjectID = c.CallHandlerObjectID "
                                            "JOIN vw_CallHandler v ON v.CallHandlerObjectID = c.CallHandlerObjectID")
                                 .arg(kCallHandlerCache));
    // 15 rows means every handler survived both joins once.
    ASSERT_EQ(joined.size(), 15u);
    // Column 0 is the handler id, column 1 the cache join's extension and column 2 the view's; the
    // id names the failing handler.
    for (const auto& row : joined)
        EXPECT_EQ(row[1], row[2]) << row[0].toText().toStdString();

    // A subscriber's own handler shows the subscriber's extension; an ordinary one its own.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT DTMFAccessID FROM vw_CallHandler WHERE Alias = 'amoreno_ch'")), Variant("2001"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT DTMFAccessID FROM vw_CallHandler WHERE Alias = 'operatorch'")), Variant("110"));
    // The opening greeting has no extension row, so the view gives null rather than an empty
    // string.
    EXPECT_TRUE(db->scalar(QStringLiteral("SELECT DTMFAccessID FROM vw_CallHandler WHERE Alias = 'openinggreetingch'")).isNull());
}

TEST_F(ServerQueries, CacheJoinUsesIndexesOnAGeneratedSite)
{
    FixtureSite generated(LargeSiteSizes{300, 100, 3, 2, 5});
    auto gdb = openServerDb(generated.databasePath());
    // Column 3 of SQLite's EXPLAIN QUERY PLAN output is the detail text, for example "SCAN c" or a
    // SEARCH line naming an index.
    const QStringList plan = columnTexts(queryRows(*gdb, QStringLiteral("EXPLAIN QUERY PLAN ") + kCallHandlerCache), 3);
    // Only the handlers themselves are read in full; every extension is looked up by an index.
    EXPECT_EQ(plan.filter(QStringLiteral("SCAN")).size(), 1) << plan.join(QLatin1Char('\n')).toStdString();
    // "c" is the alias the cache join gives CallHandler, so the single full scan must be of the
    // handlers.
    EXPECT_TRUE(plan.filter(QStringLiteral("SCAN c")).size() == 1) << plan.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ServerQueries, ExtensionUseSearchFindsSubscribersInTheDomainOrLocally)
{
    EXPECT_EQ(columnTexts(rows(extensionUseGlobal(QStringLiteral("brightwater.local"), QStringLiteral("2001"))), 0),
              QStringList{QStringLiteral("amoreno")});
    // Column 4 is the stored DialingDomainName, which comes back in lower case even though the
    // domain was asked for in upper case.
    EXPECT_EQ(columnTexts(rows(extensionUseGlobal(QStringLiteral("BRIGHTWATER.LOCAL"), QStringLiteral("2006"))), 4),
              QStringList{QStringLiteral("brightwater.local")});
    EXPECT_TRUE(rows(extensionUseGlobal(QStringLiteral("elsewhere.local"), QStringLiteral("2001"))).empty());
    // Neither search asks for the primary extension: a second number finds its owner too.
    EXPECT_EQ(columnTexts(rows(extensionUseLocal(QStringLiteral("5000"))), 0), QStringList{QStringLiteral("fhaddad")});
    // Column 1 is the display name of the subscriber owning 2010.
    EXPECT_EQ(columnTexts(rows(extensionUseLocal(QStringLiteral("2010"))), 1), QStringList{QStringLiteral("Jonas Petrov")});
    // Digits compare as text, so a leading zero finds nothing.
    EXPECT_TRUE(rows(extensionUseLocal(QStringLiteral("02001"))).empty());
    // Extensions of handlers are not subscribers'.
    EXPECT_TRUE(rows(extensionUseLocal(QStringLiteral("110"))).empty());
}

TEST_F(ServerQueries, ObjectListsKeepTheirColumnPositions)
{
    const Rows handlers = rows(kObjectListCallHandlers);
    EXPECT_EQ(columnTexts(handlers, 0),
              (QStringList{QStringLiteral("goodbyech"), QStringLiteral("openinggreetingch"), QStringLiteral("operatorch"),
                           QStringLiteral("salesch"), QStringLiteral("supportch")}));
    // columnTexts shows a null as "(null)"; the opening greeting handler has no extension.
    EXPECT_EQ(columnTexts(handlers, 2), (QStringList{QStringLiteral("190"), QStringLiteral("(null)"), QStringLiteral("110"),
                                                     QStringLiteral("120"), QStringLiteral("130")}));
    // Row 2 is operatorch in alias order, and column 3 is its id.
    EXPECT_EQ(handlers[2][3].toText(), handlerId(QStringLiteral("operatorch")));
    Statement names(*db, kObjectListCallHandlers);
    EXPECT_EQ(names.columnName(1), QStringLiteral("Display Name"));

    const Rows subscribers = rows(kObjectListSubscribers);
    ASSERT_EQ(subscribers.size(), 10u);
    EXPECT_EQ(subscribers[0][0], Variant("amoreno"));
    // Junk, in column 3, is the alias of the handler the extension came from.
    EXPECT_EQ(subscribers[0][2], Variant("2001")); // the subscriber's extension, through its own handler
    EXPECT_EQ(subscribers[0][3], Variant("amoreno_ch"));
    EXPECT_EQ(subscribers[0][6].toText(), subscriberId(QStringLiteral("amoreno")));
    EXPECT_EQ(subscribers[0][7].toText(), handlerId(QStringLiteral("amoreno_ch")));

    // The interview template has no extension, so its column 2 is null.
    EXPECT_EQ(columnTexts(rows(kObjectListInterviewHandlers), 2), (QStringList{QStringLiteral("300"), QStringLiteral("(null)")}));
    EXPECT_EQ(columnTexts(rows(kObjectListDirectoryHandlers), 0), QStringList{QStringLiteral("companydirectory")});
}

TEST_F(ServerQueries, ReferencesListEveryObjectThatLinksToTheTarget)
{
    const QString operatorId = handlerId(QStringLiteral("operatorch"));
    // Every subscriber's key 0 rings the operator.
    EXPECT_EQ(rows(referencingSubscribers(operatorId)).size(), 10u);
    // The opening greeting's key 0 and greetings, and the sales menu's key 0: each handler once.
    EXPECT_EQ(columnTexts(rows(referencingHandlers(operatorId)), 0),
              (QStringList{QStringLiteral("openinggreetingch"), QStringLiteral("salesch")}));
    // Ids compare without regard to case.
    EXPECT_EQ(columnTexts(rows(referencingHandlers(handlerId(QStringLiteral("fhaddad_ch")).toLower())), 0),
              QStringList{QStringLiteral("openinggreetingch")});
    // Subscribers whose exit leads to the opening greeting; Hugo's exit hangs up.
    const Rows exits = rows(referencingSubscribers(handlerId(QStringLiteral("openinggreetingch"))));
    // Nine of the ten subscribers exit to the opening greeting.
    EXPECT_EQ(exits.size(), 9u);
    EXPECT_FALSE(columnTexts(exits, 0).contains(QStringLiteral("hbrandt")));
}

TEST_F(ServerQueries, FindExtensionReportsEachObjectOnce)
{
    struct Case {
        const char* extension;
        int objectType;
        const char* displayName;
    };
    // Column 1 of a found row is the object type number and column 2 its display name.
    const Case cases[] = {
        {"110", 3, "Operator"},          {"300", 5, "Customer Feedback"},
        {"400", 6, "Company Directory"}, {"2001", 1, "Alice Moreno"}, // own extension: found by two branches, reported once
        {"5000", 1, "Farid Haddad"},                                  // a further extension
        {"500", 2, "All Employees"},     {"7999", 9, "Brightwater Headquarters"},
    };
    // Both shapes of the built text must give the same single row for each case.
    for (bool nonPrimaryView : {true, false}) {
        for (const Case& c : cases) {
            const Rows found = rows(findExtension(QString::fromLatin1(c.extension), nonPrimaryView));
            ASSERT_EQ(found.size(), 1u) << c.extension;
            EXPECT_EQ(found[0][1], Variant(c.objectType)) << c.extension;
            EXPECT_EQ(found[0][2], Variant(c.displayName)) << c.extension;
        }
        // A subscriber's own handler is no call handler of its own here.
        EXPECT_EQ(rows(findExtension(QStringLiteral("2002"), nonPrimaryView)).size(), 1u);
        // 999 belongs to no object, so the search returns no rows at all.
        EXPECT_TRUE(rows(findExtension(QStringLiteral("999"), nonPrimaryView)).empty());
    }
}

TEST_F(ServerQueries, FindExtensionComparesDigitsAsText)
{
    // Goodbye's 190 becomes "7" and Customer Feedback's 300 becomes "007", so a numeric comparison
    // would make the two collide.
    db->execute(QStringLiteral("UPDATE DTMFAccessID SET DTMFAccessID = '7' WHERE DTMFAccessID = '190'"));
    db->execute(QStringLiteral("UPDATE DTMFAccessID SET DTMFAccessID = '007' WHERE DTMFAccessID = '300'"));
    EXPECT_EQ(columnTexts(rows(findExtension(QStringLiteral("7"), true)), 2), QStringList{QStringLiteral("Goodbye")});
    EXPECT_EQ(columnTexts(rows(findExtension(QStringLiteral("007"), false)), 2), QStringList{QStringLiteral("Customer Feedback")});
    // "007" now belongs to an interview handler, so the call handler search finds nothing.
    // Likewise "7" belongs to a handler, not a subscriber, so the local extension search finds
    // nothing.
    EXPECT_TRUE(rows(callHandlerSearch(QStringLiteral(" AND (DTMFAccessID LIKE "), QStringLiteral("007"))).empty());
    EXPECT_TRUE(rows(extensionUseLocal(QStringLiteral("7"))).empty());
}

// The new location's domain is written in mixed case, and Harbour's location id differs in case
// from the GlobalLocation key. The test still expects Harbour Desk, so both comparisons must
// ignore case, while partner.local must stay out.
TEST_F(ServerQueries, FindExtensionLeavesOutSubscribersOfOtherDomains)
{
    // One subscriber elsewhere in the domain, one in another domain, both with extension 2001.
    site.exec(QStringLiteral(
        "INSERT INTO GlobalLocation VALUES ('{00000000-0000-0000-0000-00000000000A}', 'Harbour Office', 'Brightwater.Local');"
        "INSERT INTO GlobalLocation VALUES ('{00000000-0000-0000-0000-00000000000B}', 'Partner Site', 'partner.local');"
        "INSERT INTO GlobalSubscriber VALUES ('{00000000-0000-0000-0000-0000000000A1}', 'harbour', 'Harbour Desk', "
        "'{00000000-0000-0000-0000-00000000000a}');"
        "INSERT INTO GlobalSubscriber VALUES ('{00000000-0000-0000-0000-0000000000B1}', 'partner', 'Partner Desk', "
        "'{00000000-0000-0000-0000-00000000000B}');"
        "INSERT INTO DTMFAccessID (DTMFAccessID, ParentObjectID, ParentObjectIDType, IsPrimaryID) VALUES "
        "('2001', '{00000000-0000-0000-0000-0000000000A1}', 1, 1), ('2001', '{00000000-0000-0000-0000-0000000000B1}', 1, 1);"));
    // Column 2 holds display names; the rows come in no fixed order, so they are sorted.
    QStringList names = columnTexts(rows(findExtension(QStringLiteral("2001"), true)), 2);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alice Moreno"), QStringLiteral("Harbour Desk")}));
    // The domain-wide extension search lists both subscribers of the domain.
    EXPECT_EQ(rows(extensionUseGlobal(QStringLiteral("brightwater.local"), QStringLiteral("2001"))).size(), 2u);
}

TEST_F(ServerQueries, SearchDialogsFilterByTheirPatterns)
{
    struct Case {
        Query query;
        QStringList aliases;
    };
    // Each pattern is traced through withPattern. "1*0" binds "1%0" and matches 110, 120, 130 and
    // 190. "200*" leaves out jpetrov's 2010. "500" has no star and is bound unchanged, so LIKE
    // matches it like an equality.
    const Case cases[] = {
        {subscriberSearch(QStringLiteral("AND (vw_Subscriber.FirstName LIKE "), QStringLiteral("al*")),
         {QStringLiteral("amoreno")}},
        {subscriberSearch(QStringLiteral("AND (vw_Subscriber.LastName LIKE "), QStringLiteral("*")),
         {QStringLiteral("amoreno"), QStringLiteral("bcarter"), QStringLiteral("cnovak"), QStringLiteral("dokafor"),
          QStringLiteral("elindqvist"), QStringLiteral("fhaddad"), QStringLiteral("gwhitfield"), QStringLiteral("hbrandt"),
          QStringLiteral("iferreira"), QStringLiteral("jpetrov")}},
        {subscriberSearch(QStringLiteral("AND (vw_Subscriber.Alias LIKE "), QStringLiteral("J*")), {QStringLiteral("jpetrov")}},
        {subscriberSearch(QStringLiteral("AND (vw_CallHandler.DTMFAccessID LIKE "), QStringLiteral("200*")),
         {QStringLiteral("amoreno"), QStringLiteral("bcarter"), QStringLiteral("cnovak"), QStringLiteral("dokafor"),
          QStringLiteral("elindqvist"), QStringLiteral("fhaddad"), QStringLiteral("gwhitfield"), QStringLiteral("hbrandt"),
          QStringLiteral("iferreira")}},
        {callHandlerSearch(QStringLiteral(" AND (TextName LIKE "), QStringLiteral("s*")),
         {QStringLiteral("salesch"), QStringLiteral("supportch")}},
        {callHandlerSearch(QStringLiteral(" AND (DTMFAccessID LIKE "), QStringLiteral("1*0")),
         {QStringLiteral("goodbyech"), QStringLiteral("operatorch"), QStringLiteral("salesch"), QStringLiteral("supportch")}},
        {callHandlerSearch(QStringLiteral(" AND (TextName LIKE "), QStringLiteral("*")),
         {QStringLiteral("goodbyech"), QStringLiteral("openinggreetingch"), QStringLiteral("operatorch"), QStringLiteral("salesch"),
          QStringLiteral("supportch")}},
        {interviewerSearch(QStringLiteral(" WHERE (TextName LIKE "), QStringLiteral("*")),
         {QStringLiteral("customerfeedback"), QStringLiteral("interviewtemplate")}},
        {interviewerSearch(QStringLiteral(" WHERE (DTMFAccessID LIKE "), QStringLiteral("3*")),
         {QStringLiteral("customerfeedback")}},
        {distributionListSearch(QStringLiteral(" WHERE (DisplayName LIKE "), QStringLiteral("s*")),
         {QStringLiteral("supportteam")}},
        {distributionListSearch(QStringLiteral(" WHERE (DisplayName LIKE "), QStringLiteral("*team")),
         {QStringLiteral("allemployees"), QStringLiteral("supportteam")}},
        {distributionListSearch(QStringLiteral(" WHERE (DTMFAccessID LIKE "), QStringLiteral("500")),
         {QStringLiteral("allemployees")}},
        {directoryHandlerPick(QStringLiteral(" WHERE (TextName LIKE "), QStringLiteral("company*")),
         {QStringLiteral("companydirectory")}},
        {directoryHandlerPick(QStringLiteral(" WHERE (DTMFAccessID LIKE "), QStringLiteral("9*")), {}},
    };
    // Sorting makes the comparison independent of whether the query text orders its rows.
    for (const Case& c : cases) {
        QStringList aliases = columnTexts(rows(c.query), 0);
        aliases.sort();
        EXPECT_EQ(aliases, c.aliases) << c.query.sql.toStdString();
    }
}

TEST_F(ServerQueries, TemplateAndCopyQueriesReadTheHandlersRows)
{
    // IsPrimary is compared with the text '0' and still finds the five ordinary handlers.
    const Rows templates =
        rows(QStringLiteral("select CallHandlerObjectID, IsPrimary, TextName from vw_CallHandler WHERE IsPrimary='0'"));
    EXPECT_EQ(templates.size(), 5u);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM CallHandler")).size(), 15u);

    const QString id = handlerId(QStringLiteral("openinggreetingch"));
    // One head spells the table in lower case, which SQLite accepts because table names ignore
    // case.
    const struct {
        const char* head;
        size_t rows;
    } copies[] = {
        {"Select * from ContactRule where ParentObjectID=?1", 3},
        {"Select * from contactrule where ParentObjectID=?1", 3},
        {"Select * from MenuEntry where ParentObjectID=?1", 12},
        {"Select * from MessagingRule where ParentObjectID=?1", 6},
    };
    // Each copy query runs twice, once with the id lower-cased. The same count is expected both
    // times, so ParentObjectID matches regardless of case.
    for (const auto& copy : copies) {
        EXPECT_EQ(rows({QString::fromLatin1(copy.head), {id}}).size(), copy.rows) << copy.head;
        EXPECT_EQ(rows({QString::fromLatin1(copy.head), {id.toLower()}}).size(), copy.rows) << copy.head;
    }
}

TEST_F(ServerQueries, ScheduleEditorReadsTwelveBytesPerDay)
{
    const Rows schedules = rows(QStringLiteral("Select * from Schedule"));
    ASSERT_EQ(schedules.size(), 3u);
    Statement st(*db, QStringLiteral("Select * from Schedule"));
    // The expectations below are made on the first row stepped, which the test expects to be the
    // Weekdays schedule.
    ASSERT_TRUE(st.step());
    QStringList names;
    for (int c = 0; c < st.columnCount(); ++c)
        names << st.columnName(c);
    // Columns are found by name, since the editor's layout of the table is what is being checked.
    const int monday = int(names.indexOf(QStringLiteral("Monday")));
    ASSERT_GE(monday, 0);
    EXPECT_EQ(st.column(names.indexOf(QStringLiteral("DisplayName"))), Variant("Weekdays"));
    // Each day is 12 bytes, shown as hex pairs separated by spaces.
    EXPECT_EQ(st.column(monday).toBytes().toHex(' '), QByteArray("00 00 00 00 ff ff ff ff f0 00 00 00"));
    // monday + 5 assumes the day columns follow each other from Monday, so this one is Saturday;
    // it holds all zero bytes.
    EXPECT_EQ(st.column(monday + 5).toBytes(), QByteArray(12, '\0')); // Saturday
}

TEST_F(ServerQueries, TransferStringFinderNamesSubscribersAndHandlers)
{
    // The operator's standard rule rings Alice's phone; Alice's own rules too.
    const Rows exact = rows(transferStrings(QStringLiteral("2001"), true));
    // Each row becomes subscriber alias, or "-" when the LEFT JOIN found no subscriber, then
    // contact rule alias, then handler alias.
    QStringList found;
    for (const auto& row : exact)
        found << QStringLiteral("%1/%2/%3")
                     .arg(row[0].isNull() ? QStringLiteral("-") : row[0].toText(), row[2].toText(), row[5].toText());
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("-/Standard/operatorch"), QStringLiteral("amoreno/Alternate/amoreno_ch"),
                                  QStringLiteral("amoreno/Off Hours/amoreno_ch"), QStringLiteral("amoreno/Standard/amoreno_ch")}));
    // "201" is matched as a substring, so only 2010's three rules match; 2001 does not contain
    // "201".
    EXPECT_EQ(rows(transferStrings(QStringLiteral("201"), false)).size(), 3u); // 2010's three rules
}

} // namespace
