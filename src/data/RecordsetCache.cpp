#include "data/RecordsetCache.h"

#include "data/LinkKinds.h"
#include "data/StoredValues.h"
#include "db/ComparisonKey.h"
#include "db/Connection.h"
#include "db/RecordsetWriter.h"
#include "db/Sqlite.h"
#include "runtime/ErrorHandling.h"

#include <optional>

namespace {

struct CachedSource {
    Recordset RecordsetCache::*recordset;
    const char* select;
    const char* orderedBy; // the column the rows come in order of; nullptr: as the table gives them
    LockType lock;
    const char* rowKey;      // row identity for writes
    const char* writeTarget; // where writes go when the source joins tables
};

// The index the handlers' join names, as the server's schema makes it: one primary extension
// for each object.
const ExpectedIndex kPrimaryExtensions{QStringLiteral("DTMFAccessID_Primary"),
                                       QStringLiteral("DTMFAccessID"),
                                       {QStringLiteral("ParentObjectID")},
                                       QStringLiteral("IsPrimaryID = 1")};

// The sources, in the order they are opened.
const CachedSource kSources[] = {
    // Each handler's primary extension: its own, or for a subscriber's own handler the
    // subscriber's. The join names the one object it looks for and the index that keeps primary
    // extensions unique, so that its plan is one look-up per handler whatever the planner's
    // statistics say: written as two alternatives, without statistics for the handlers (a table
    // rebuilt by another program, a database never analysed) it was planned as a pass over all
    // primary extensions for each handler.
    {&RecordsetCache::rsCallHandler,
     "SELECT d.DtmfAccessId, c.* FROM Callhandler c LEFT JOIN (SELECT ParentObjectIDType, ParentObjectId, DtmfAccessId "
     "FROM DtmfAccessId INDEXED BY DTMFAccessID_Primary WHERE IsPrimaryId = 1) d ON d.ParentObjectId = CASE WHEN "
     "c.IsPrimary=0 THEN c.CallhandlerObjectId WHEN c.IsPrimary=1 THEN c.RecipientObjectId END AND (c.IsPrimary=0 OR "
     "d.ParentObjectIDType=1)",
     nullptr, LockType::Optimistic, "CallHandlerObjectID", "CallHandler"},
    {&RecordsetCache::rsMenuentry, "Select * from vw_MenuEntry", "ParentObjectID", LockType::Optimistic, "MenuEntryObjectID",
     nullptr},
    {&RecordsetCache::rsMessagingRule, "Select * from vw_MessagingRule", "ParentObjectID", LockType::Optimistic,
     "MessagingRuleObjectID", nullptr},
    {&RecordsetCache::rsContactRule, "Select * from vw_ContactRule", "ParentObjectID", LockType::Optimistic, "ContactRuleObjectID",
     nullptr},
    {&RecordsetCache::rsInterviewHandler, "Select * from vw_InterviewHandler", "InterviewHandlerObjectID", LockType::Optimistic,
     "InterviewHandlerObjectID", nullptr},
    {&RecordsetCache::rsInterviewQuestion, "Select * from vw_InterviewQuestion", "Alias", LockType::Optimistic,
     "InterviewQuestionObjectID", nullptr},
    {&RecordsetCache::rsSubscriber, "Select * from vw_Subscriber", "SubscriberObjectID", LockType::Optimistic, "SubscriberObjectID",
     nullptr},
    {&RecordsetCache::rsDistributionList, "Select * from vw_DistributionList", "SystemDListObjectID", LockType::ReadOnly, nullptr,
     nullptr},
    {&RecordsetCache::rsDTMFAccessID, "SELECT * FROM DTMFAccessID", nullptr, LockType::Optimistic, "DTMFAccessObjectID", nullptr},
    {&RecordsetCache::rsCOS, "Select * from vw_COS", "COSObjectID", LockType::ReadOnly, nullptr, nullptr},
    {&RecordsetCache::rsLocation, "Select * from vw_Location", "LocationObjectID", LockType::ReadOnly, nullptr, nullptr},
    {&RecordsetCache::rsNameLookupHandler, "Select * from vw_NameLookupHandler", nullptr, LockType::Optimistic,
     "NameLookupHandlerObjectID", nullptr},
    {&RecordsetCache::rsSchedule, "Select * from vw_Schedule", nullptr, LockType::Optimistic, "ScheduleObjectID", nullptr},
};

QString sourceText(const CachedSource& s)
{
    QString text = QString::fromLatin1(s.select);
    if (s.orderedBy)
        text += QStringLiteral(" order by ") + QString::fromLatin1(s.orderedBy);
    return text;
}

Recordset::Options optionsOf(const CachedSource& s)
{
    Recordset::Options options;
    options.lock = s.lock;
    options.keyColumn = QString::fromLatin1(s.rowKey);
    options.writeTarget = QString::fromLatin1(s.writeTarget);
    if (s.orderedBy)
        options.orderedBy = QStringList{QString::fromLatin1(s.orderedBy)};
    return options;
}

// The seven recordsets put back on their rows after a requery, with the criteria columns.
struct KeptPosition {
    Recordset RecordsetCache::*recordset;
    const char* keyColumn;
};
const KeptPosition kKeptPositions[] = {
    {&RecordsetCache::rsCallHandler, "CallHandlerObjectID"},
    {&RecordsetCache::rsSubscriber, "SubscriberObjectID"},
    {&RecordsetCache::rsMessagingRule, "MessagingRuleObjectID"},
    {&RecordsetCache::rsNameLookupHandler, "NameLookupHandlerObjectID"},
    {&RecordsetCache::rsContactRule, "ContactRuleOBjectID"},
    {&RecordsetCache::rsInterviewHandler, "InterviewHandlerObjectID"},
    {&RecordsetCache::rsMenuentry, "MenuEntryObjectID"},
};

} // namespace

RecordsetCache::RecordsetCache(const ConnectionFactory& connections)
    : m_connections(connections)
{
}

std::array<Recordset*, 13> RecordsetCache::requeryOrder()
{
    return {&rsCallHandler,      &rsInterviewHandler, &rsInterviewQuestion, &rsContactRule,
            &rsMenuentry,        &rsMessagingRule,    &rsSubscriber,        &rsCOS,
            &rsDistributionList, &rsLocation,         &rsNameLookupHandler, &rsSchedule,
            &rsDTMFAccessID};
}

void RecordsetCache::openAll(const QString& connectionString, QString& step)
{
    std::shared_ptr<Connection> connection;
    // One memory map of the file for all thirteen reads, not one for each.
    std::optional<BulkRead> bulk;
    for (const CachedSource& s : kSources) {
        Recordset& rs = this->*s.recordset;
        step = sourceText(s);
        if (!connection) {
            connection = m_connections.open(connectionString);
            connection->db().expectIndex(kPrimaryExtensions);
            bulk.emplace(*connection);
        }
        rs.open(step, connection, optionsOf(s));

        if (&rs == &rsLocation) {
            step = QStringLiteral("the local location (UnDeletable = 1) of ") + step;
            // The local server's own location gives the dialing domain; without it nothing opens.
            rsLocation.moveFirst();
            rsLocation.find(QStringLiteral("UnDeletable"), QStringLiteral("1"));
            const Variant domain = rsLocation.field(QStringLiteral("DialingDomainName"));
            if (!domain.isNull())
                LocalDialingDomainName = domain.toText();
        }
    }
    rsCallHandler.setJoinedColumnWriter(QStringLiteral("DtmfAccessId"), [](Connection& c, const auto& row, const Variant& digits) {
        if (isFlagSet(row(QStringLiteral("IsPrimary"))))
            return writePrimaryExtension(c, row(QStringLiteral("RecipientObjectID")).toText(), 1, digits);
        return writePrimaryExtension(c, row(QStringLiteral("CallHandlerObjectID")).toText(), 3, digits);
    });
}

bool RecordsetCache::OpenDatabaseRecordsets(const QString& connectionString)
{
    QString step;
    try {
        openAll(connectionString, step);
        return true;
    } catch (const RuntimeError& e) {
        // The program goes on without a word here; the log says why. Any other exception is a
        // fault of the program and goes on up to the slot guard.
        QString cause = databaseCause(e);
        if (!dynamic_cast<const DatabaseError*>(&e))
            runStepSilently([&] { cause += QStringLiteral(" in ") + m_connections.databasePath(connectionString); });
        qCWarning(lcDatabase).noquote() << "The recordsets could not be opened, at" << step << "-" << cause;
        CloseDatabaseRecordsets();
        return false;
    }
}

void RecordsetCache::RequeryAllRecordsets(Recordset::Reading reading)
{
    QString saved[std::size(kKeptPositions)];
    for (size_t i = 0; i < std::size(kKeptPositions); ++i) {
        const Recordset& rs = this->*kKeptPositions[i].recordset;
        runStepSilently([&] { saved[i] = rs.field(QString::fromLatin1(kKeptPositions[i].keyColumn)).toText(); });
    }
    std::optional<BulkRead> bulk;
    if (const auto connection = rsCallHandler.activeConnection())
        runStepSilently([&] { bulk.emplace(*connection); });
    for (Recordset* rs : requeryOrder()) {
        // Passed over, as every failure of a requery is: the recordset keeps its rows, and the
        // requery told the database log why.
        if (rs->isOpen())
            runStepSilently([&] { rs->requery(reading); });
    }
    bulk.reset();
    for (size_t i = 0; i < std::size(kKeptPositions); ++i) {
        Recordset& rs = this->*kKeptPositions[i].recordset;
        runStepSilently([&] {
            rs.moveFirst();
            rs.find(QString::fromLatin1(kKeptPositions[i].keyColumn), saved[i]);
        });
    }
}

namespace {

// A link's four columns, named by their prefix (after-message, exit, ...).
QStringList linkColumns(const QString& prefix)
{
    return {prefix + QStringLiteral("Action"), prefix + QStringLiteral("Conversation"), prefix + QStringLiteral("ObjectID"),
            prefix + QStringLiteral("ObjectIDType")};
}

// What each page shows that its editors write: the columns an edit is checked on. A column
// written without a mark is reported on the database log.
QStringList handlerColumns()
{
    return QStringList{QStringLiteral("TextName"),
                       QStringLiteral("DTMFAccessID"),
                       QStringLiteral("MaxMsgLen"),
                       QStringLiteral("EditMsg"),
                       QStringLiteral("SendUrgentMsg"),
                       QStringLiteral("ScheduleObjectName"),
                       QStringLiteral("AdministratorObjectID"),
                       QStringLiteral("AdministratorObjectIDType"),
                       QStringLiteral("RecipientObjectID"),
                       QStringLiteral("RecipientObjectIDType")}
           + linkColumns(QStringLiteral("AfterMessage"));
}

QStringList greetingColumns()
{
    return {QStringLiteral("TimeExpires"),      QStringLiteral("IgnoreDigits"),        QStringLiteral("PlayWhat"),
            QStringLiteral("Reprompts"),        QStringLiteral("StreamPath"),          QStringLiteral("Action"),
            QStringLiteral("ConversationName"), QStringLiteral("DestinationObjectID"), QStringLiteral("DestinationObjectIDType")};
}

QStringList transferRuleColumns()
{
    return {QStringLiteral("TimeExpires"), QStringLiteral("Action"), QStringLiteral("TransferType"),
            QStringLiteral("TransferRings"), QStringLiteral("Extension")};
}

QStringList interviewerColumns()
{
    return QStringList{QStringLiteral("TextName"),
                       QStringLiteral("DTMFAccessID"),
                       QStringLiteral("AdministratorObjectID"),
                       QStringLiteral("AdministratorObjectIDType"),
                       QStringLiteral("RecipientObjectID"),
                       QStringLiteral("RecipientObjectIDType")}
           + linkColumns(QStringLiteral("AfterMessage"));
}

QStringList directoryHandlerColumns()
{
    QStringList columns{QStringLiteral("TextName"), QStringLiteral("DTMFAccessID")};
    for (const char* exit : {"Exit", "Zero", "NoInput", "NoSelection"})
        columns += linkColumns(QString::fromLatin1(exit));
    return columns;
}

} // namespace

void RecordsetCache::markPageShown(ShownPage page, const QString& objectId)
{
    const Variant id(objectId);
    switch (page) {
    case ShownPage::Subscriber:
        // By the handler's subscriber, read from the handler's row without moving to it.
        runStepSilently([&] {
            const int key = rsCallHandler.columnNumber(QStringLiteral("CallHandlerObjectID"));
            const int recipient = rsCallHandler.columnNumber(QStringLiteral("RecipientObjectID"));
            const std::optional<QByteArray> wanted = Recordset::keyOf(id);
            if (key < 0 || recipient < 0 || !wanted)
                return;
            for (const int row : rsCallHandler.rowsWithKey(key, ComparisonKey::view(*wanted)))
                rsSubscriber.markShown(rsCallHandler.valueAt(row, recipient), linkColumns(QStringLiteral("Exit")));
        });
        [[fallthrough]];
    case ShownPage::CallHandler:
        // Every row by the handler's key, wherever the shared recordsets stand or what they filter.
        runStepSilently([&] { rsCallHandler.markShown(id, handlerColumns()); });
        runStepSilently([&] { rsMessagingRule.markShownWhere(QStringLiteral("ParentObjectID"), id, greetingColumns()); });
        runStepSilently([&] { rsContactRule.markShownWhere(QStringLiteral("ParentObjectID"), id, transferRuleColumns()); });
        break;
    case ShownPage::InterviewHandler:
        runStepSilently([&] { rsInterviewHandler.markShown(id, interviewerColumns()); });
        break;
    case ShownPage::DirectoryHandler:
        runStepSilently([&] { rsNameLookupHandler.markShown(id, directoryHandlerColumns()); });
        break;
    }
}

void RecordsetCache::CloseDatabaseRecordsets()
{
    for (Recordset* rs : requeryOrder())
        runStepSilently([&] { rs->close(); });
}

bool writePrimaryExtension(Connection& connection, const QString& parentObjectID, int parentObjectType, const Variant& digits)
{
    SqliteDb& db = connection.db();
    const bool clear = digits.isNull() || digits.isEmpty() || digits.toText().isEmpty();
    if (clear) {
        // Nothing to remove is no extension, as asked; a row left by a trigger that ignored the
        // delete is not.
        return db.execute(QStringLiteral("DELETE FROM DTMFAccessID WHERE ParentObjectID = ? AND IsPrimaryID = 1"), {parentObjectID})
                   > 0
               || db.scalar(QStringLiteral("SELECT 1 FROM DTMFAccessID WHERE ParentObjectID = ? AND IsPrimaryID = 1"),
                            {parentObjectID})
                      .isNull();
    }
    // Inside the update's transaction: no row is written for an owner another program deleted.
    const ObjectTable owner = objectTableOf(qint16(parentObjectType));
    if (owner.table)
        requireObjectExists(db, QString::fromLatin1(owner.table), QString::fromLatin1(owner.keyColumn), parentObjectID);
    const int changed =
        db.execute(QStringLiteral("UPDATE DTMFAccessID SET DTMFAccessID = ? WHERE ParentObjectID = ? AND IsPrimaryID = 1"),
                   {digits.toText(), parentObjectID});
    if (changed > 0)
        return true;
    // Only where the object has no primary extension: an update that a trigger ignored leaves the
    // stored one, and nothing was stored.
    return db.execute(QStringLiteral("INSERT INTO DTMFAccessID (DTMFAccessID, ParentObjectID, ParentObjectIDType, IsPrimaryID) "
                                     "SELECT ?1, ?2, ?3, 1 WHERE NOT EXISTS "
                                     "(SELECT 1 FROM DTMFAccessID WHERE ParentObjectID = ?2 AND IsPrimaryID = 1)"),
                      {digits.toText(), parentObjectID, parentObjectType})
           > 0;
}
