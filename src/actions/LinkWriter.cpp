/*
 * Writes one link's action, conversation, destination and destination type into the row that its
 * place selects, then logs the change and has the tree and the pane follow. linkProcessLinkInfo
 * finds the row by the link's owner and record ids and hands it, with its LinkColumns, to write.
 * The whole store runs as one step under error text that names the procedure. write updates the
 * row and checks that the destination still exists. If the update is refused, write reads what the
 * row holds now, and that stored link is shown instead of being logged and refreshed.
 */
#include "actions/LinkWriter.h"

#include "actions/LinkRefresh.h"
#include "data/ChangeLog.h"
#include "data/LinkKinds.h"
#include "data/SharedState.h"
#include "data/StoredValues.h"
#include "db/RecordsetSpot.h"
#include "db/RowUpdate.h"
#include "runtime/ErrorHandling.h"
#include "runtime/RuntimeError.h"

namespace {

// Column names shared by the row lookups and the change log below.
const QString kAlias = QStringLiteral("Alias");
const QString kCallHandlerObjectID = QStringLiteral("CallHandlerObjectID");
const QString kParentObjectID = QStringLiteral("ParentObjectID");

// The context every failure here is shown with: procedure linkProcessLinkInfo on form frmMain.
StepErrors::Text writerErrorText()
{
    return inProcedure(QStringLiteral("linkProcessLinkInfo"), QStringLiteral("Form"), QStringLiteral("frmMain"));
}

StepErrors writerErrors()
{
    // InvalidUseOfNull is left out of the errors shown this way.
    return StepErrors::shownAs(writerErrorText()).except(ErrorNumber::InvalidUseOfNull);
}

// The store's failures; with a line that tells what stands although the link failed.
StepErrors storeErrors(const QString& notStored)
{
    // With no line to add, the store's failures are handled like any other, the Null exception
    // included. With a line, every failure is shown, with the line after a CRLF, so none passes
    // silently.
    if (notStored.isEmpty())
        return writerErrors();
    return StepErrors::shownAs(
        [text = writerErrorText(), notStored](const RuntimeError& e) { return text(e) + QStringLiteral("\r\n") + notStored; });
}

// The table that holds a link's destination by the type stored with it; none for another type.
// A link to a subscriber names its own call handler, whichever type it is stored with.
ObjectTable destinationTable(const Variant& type)
{
    // Checked before the loop: a subscriber type gives the CallHandler table here, whereas
    // objectTableOf gives the Subscriber table for it.
    if (holdsCode(type, LinkObjectType::Subscriber))
        return objectTableOf(LinkObjectType::CallHandler);
    for (const qint16 t : {LinkObjectType::CallHandler, LinkObjectType::Interviewer, LinkObjectType::DirectoryHandler})
        if (holdsCode(type, t))
            return objectTableOf(t);
    // Null names tell write to skip the existence check for this type.
    return {nullptr, nullptr};
}

// The greeting code of a greeting's alias, as its tree rows carry it.
QString greetingCodeOfAlias(const QString& alias)
{
    // Reverse lookup through greetingAliasOfCode, compared without case. An alias that none of the
    // six codes gives returns an empty code.
    for (const char* code : {"STD", "OFF", "BSY", "ALT", "INT", "ERR"}) {
        const QString c = QString::fromLatin1(code);
        if (greetingAliasOfCode(c)->compare(alias, Qt::CaseInsensitive) == 0)
            return c;
    }
    return QString();
}

} // namespace

// A place's four link columns and its change-log keys.
struct LinkColumns {
    // The table name that is logged for the row; the four strings after it are the column names
    // written and logged.
    QString table;
    QString action;
    QString conversation;
    QString objectId;
    QString objectType;
    bool hasParent; // logged under its call handler

    // A key's or a greeting's columns.
    static LinkColumns destination(const QString& table)
    {
        // Keys and greetings use the same column names in their own tables, and are logged under
        // their parent call handler.
        return {table,
                QStringLiteral("Action"),
                QStringLiteral("ConversationName"),
                QStringLiteral("DestinationObjectID"),
                QStringLiteral("DestinationObjectIDType"),
                true};
    }
    // An object's own link: after-message action or exit.
    static LinkColumns prefixed(const QString& table, const QString& prefix)
    {
        // For example, prefix "Exit" on Subscriber gives ExitAction, ExitConversation,
        // ExitObjectID and ExitObjectIDType, logged with no parent.
        return {table,
                prefix + QStringLiteral("Action"),
                prefix + QStringLiteral("Conversation"),
                prefix + QStringLiteral("ObjectID"),
                prefix + QStringLiteral("ObjectIDType"),
                false};
    }
};

LinkWriter::LinkWriter(SharedState& state, LinkRefresh& refresh)
    : m_state(state),
      m_refresh(refresh)
{
}

void LinkWriter::linkProcessLinkInfo(const ChosenLink& link, const QString& strObjectID, const QString& strConversation,
                                     qint16 iAction, qint16 iKeyType, bool bIsPrimary, const QString& notStored)
{
    // The selector alone decides which table and columns the link goes to.
    const LinkPlace place = linkPlaceOf(link.selector);
    RecordsetCache& cache = m_state.cache;
    // Used for the refresh step; the store step uses storeErrors(notStored), so the extra line is
    // added only to store failures.
    const StepErrors errors = writerErrors();
    // The code the tree's row is known by. It is set for keys, greetings and after-message links,
    // and stays empty for the other places.
    QString rowCode;
    // Filled only when the update is refused and the row could be read again.
    std::optional<LinkAsStored> refused;

    // The pane's editors write through rsCallHandler and rsMessagingRule: both stand where they
    // stood once the link is stored.
    bool stored = false;
    {
        // Scoped so both recordsets are back in place before the refresh below reads the cache.
        const RecordsetSpot handlerSpot(cache.rsCallHandler, kCallHandlerObjectID);
        const RecordsetSpot greetingSpot(cache.rsMessagingRule, QStringLiteral("MessagingRuleObjectID"));
        // A throw from write ends the body here, and stored stays false.
        stored = runStep(m_state.prompts, storeErrors(notStored), [&] {
            QString parentAlias;
            // Keys and greetings are logged under their call handler's alias, so that handler's
            // row is found first. This move is why rsCallHandler's spot is saved.
            if (place == LinkPlace::Key || place == LinkPlace::Greeting) {
                cache.rsCallHandler.moveToKey(kCallHandlerObjectID, link.ownerId);
                parentAlias = cache.rsCallHandler.field(kAlias).textOrEmpty();
            }
            switch (place) {
            case LinkPlace::Key: {
                Recordset& rs = cache.rsMenuentry;
                // The filter narrows the search to this handler's keys. A record id, when one is
                // given, wins over the selector's alias.
                rs.setFilter(kParentObjectID, link.ownerId);
                rs.moveFirst();
                if (link.recordId.isEmpty())
                    rs.find(kAlias, link.selector);
                else
                    rs.find(QStringLiteral("MenuEntryObjectID"), link.recordId);
                // A key's selector is already its row code.
                rowCode = link.selector;
                write(place, LinkColumns::destination(QStringLiteral("MenuEntry")), rs, parentAlias, strObjectID, strConversation,
                      iAction, iKeyType, refused);
                break;
            }
            case LinkPlace::Greeting: {
                Recordset& rs = cache.rsMessagingRule;
                rs.setFilter(kParentObjectID, link.ownerId);
                rs.moveFirst();
                // A selector that names a greeting code is found by its alias. Any other selector
                // is found by the link's record id.
                if (const std::optional<QString> alias = greetingAliasOfCode(link.selector))
                    rs.find(kAlias, *alias);
                else
                    rs.find(QStringLiteral("MessagingRuleObjectID"), link.recordId);
                // The code is read back from the row that was found, so a greeting found by record
                // id still gets its code.
                rowCode = greetingCodeOfAlias(rs.field(kAlias).textOrEmpty());
                write(place, LinkColumns::destination(QStringLiteral("MessagingRule")), rs, parentAlias, strObjectID,
                      strConversation, iAction, iKeyType, refused);
                break;
            }
            case LinkPlace::AfterMessage:
                // The link is on the handler's own row, so no parent alias is logged.
                cache.rsCallHandler.moveToKey(kCallHandlerObjectID, link.ownerId);
                rowCode = link.selector;
                write(place, LinkColumns::prefixed(QStringLiteral("CallHandler"), QStringLiteral("AfterMessage")),
                      cache.rsCallHandler, QString(), strObjectID, strConversation, iAction, iKeyType, refused);
                break;
            case LinkPlace::InterviewerAfterMessage:
                // Found by the link's record id, not its owner id; rowCode stays empty.
                cache.rsInterviewHandler.moveToKey(QStringLiteral("InterviewHandlerObjectID"), link.recordId);
                write(place, LinkColumns::prefixed(QStringLiteral("Interviewer"), QStringLiteral("AfterMessage")),
                      cache.rsInterviewHandler, QString(), strObjectID, strConversation, iAction, iKeyType, refused);
                break;
            case LinkPlace::SubscriberExit:
                cache.rsSubscriber.moveToKey(QStringLiteral("SubscriberObjectID"), link.recordId);
                write(place, LinkColumns::prefixed(QStringLiteral("Subscriber"), QStringLiteral("Exit")), cache.rsSubscriber,
                      QString(), strObjectID, strConversation, iAction, iKeyType, refused);
                break;
            case LinkPlace::DirectoryExit: {
                cache.rsNameLookupHandler.moveToKey(QStringLiteral("NameLookupHandlerObjectID"), link.recordId);
                // The selector picks which of the directory handler's exit column sets is written.
                write(place, LinkColumns::prefixed(QStringLiteral("DirectoryHandler"), directoryExitPrefix(link.selector)),
                      cache.rsNameLookupHandler, QString(), strObjectID, strConversation, iAction, iKeyType, refused);
                break;
            }
            }
        });
    }
    if (!stored) {
        // Another program changed the link: the tree and the pane show what it stored, as a
        // stored link of ours would be shown.
        if (refused)
            runStepSilently([&] { m_refresh.showStored(link, place, rowCode, *refused); });
        return;
    }
    // A failed refresh is shown, but the link stays stored and logged.
    runStep(m_state.prompts, errors,
            [&] { m_refresh.refresh(link, place, rowCode, strObjectID, strConversation, iAction, iKeyType, bIsPrimary); });
}

void LinkWriter::write(LinkPlace place, const LinkColumns& c, Recordset& rs, const QString& parentAlias, const QString& strObjectID,
                       const QString& strConversation, qint16 iAction, qint16 iKeyType, std::optional<LinkAsStored>& refused)
{
    const QString rowAlias = rs.field(kAlias).textOrEmpty(); // no current record: the link's row is missing
    try {
        updateRow(rs, [&] {
            // A negative value, such as kLinkKeepsStored (-1), leaves the column as it was.
            if (iAction >= 0)
                rs.setField(c.action, Variant(int(iAction)));
            rs.setField(c.conversation, strConversation.isEmpty() ? Variant::null() : Variant(strConversation));
            // Empty writes Null, "skip" in any case writes nothing, and any other text is written
            // as given.
            if (strObjectID.isEmpty())
                rs.setField(c.objectId, Variant::null());
            else if (strObjectID.compare(QLatin1String("skip"), Qt::CaseInsensitive) != 0)
                rs.setField(c.objectId, Variant(strObjectID));
            if (iKeyType >= 0)
                rs.setField(c.objectType, Variant(int(iKeyType)));
            // Read back from the row, so values that were kept count too. For example, a kept
            // HangUp action with a new conversation still clears the object columns.
            if (place == LinkPlace::DirectoryExit) {
                // A sign-in, the greetings administrator and a hang-up lead to no object.
                const Variant conversation = rs.field(c.conversation);
                const Variant action = rs.field(c.action);
                const bool noObject = (!conversation.isNull()
                                       && (conversation.textOrEmpty() == QLatin1String("SubSignIn")
                                           || conversation.textOrEmpty() == QLatin1String("GreetingsAdministrator")))
                                      || holdsCode(action, LinkAction::HangUp);
                if (noObject) {
                    rs.setField(c.objectId, Variant::null());
                    rs.setField(c.objectType, Variant::null());
                }
            }
            // The destination picked may have been deleted by another program since: a link to
            // it would lead nowhere.
            const Variant destination = rs.field(c.objectId);
            // Only a destination this call wrote is checked; "skip" or an empty id leaves the
            // stored one unchecked.
            const bool picked = !strObjectID.isEmpty() && strObjectID.compare(QLatin1String("skip"), Qt::CaseInsensitive) != 0;
            if (picked && !destination.isNull()) {
                // The type is also read from the row, so a kept type picks the table.
                const ObjectTable table = destinationTable(rs.field(c.objectType));
                if (table.table)
                    rs.requireReferenced(QString::fromLatin1(table.table), QString::fromLatin1(table.keyColumn), destination);
            }
        });
    } catch (const RuntimeError&) {
        // The refused update has read the row again.
        runStepSilently([&] { refused = LinkAsStored::read(rs, c.action, c.conversation, c.objectId, c.objectType); });
        // Rethrown so runStep sees the failure and nothing below is logged.
        throw;
    }

    const QString update = QStringLiteral("UPDATE");
    // Both parent arguments are empty for an object's own link.
    const LogArg parentTable = c.hasParent ? LogArg(Variant(QStringLiteral("CallHandler"))) : std::nullopt;
    const LogArg parent = c.hasParent ? LogArg(Variant(parentAlias)) : std::nullopt;
    ChangeLog& log = m_state.changeLog;
    // One entry per column, each keyed by the row's alias. Values are read back from the row, so a
    // kept column logs what it holds. The action and the type go through logNumber.
    log.LogChange(update, c.table, Variant(rowAlias), parentTable, parent, c.action, logNumber(rs.field(c.action)));
    log.LogChange(update, c.table, Variant(rowAlias), parentTable, parent, c.conversation, rs.field(c.conversation));
    log.LogChange(update, c.table, Variant(rowAlias), parentTable, parent, c.objectType, logNumber(rs.field(c.objectType)));
    log.LogChange(update, c.table, Variant(rowAlias), parentTable, parent, c.objectId, rs.field(c.objectId));
}
