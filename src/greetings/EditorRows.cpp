/*
 * Puts the shared recordsets back on the handler a page shows before an editor reads or writes its
 * greetings and transfer rules. positionOnHandler finds the handler in rsCallHandler and narrows
 * rsMessagingRule and rsContactRule to rows whose ParentObjectID is that handler's id. Each find
 * function calls it first, then rewinds one rule set and searches it by alias or by row id.
 */
#include "greetings/EditorRows.h"

#include "data/RecordsetCache.h"
#include "pane/PaneControls.h"
#include "runtime/ErrorHandling.h"

namespace {

const QString kParentObjectID = QStringLiteral("ParentObjectID");

// A filter is set again only when needed: if the one criterion is already ParentObjectID with the
// same id, compared without case, the narrowed set is left as it stands.
void narrowTo(Recordset& rules, const Variant& handlerId)
{
    const std::vector<Criterion>& filter = rules.filter();
    if (filter.size() == 1 && filter.front().column.compare(kParentObjectID, Qt::CaseInsensitive) == 0
        && filter.front().value.textOrEmpty().compare(handlerId.textOrEmpty(), Qt::CaseInsensitive) == 0)
        return;
    rules.setFilter(kParentObjectID, handlerId);
}

} // namespace

namespace EditorRows {

void positionOnHandler(RecordsetCache& cache, const QString& handlerId)
{
    const QString key = QStringLiteral("CallHandlerObjectID");
    Recordset& ch = cache.rsCallHandler;
    // Rewinding first makes the search start from the top, whatever record a lookup left current.
    ch.moveFirst();
    ch.find(key, handlerId);
    const Variant id = ch.field(key); // no current record when the handler is gone
    narrowTo(cache.rsMessagingRule, id);
    narrowTo(cache.rsContactRule, id);
}

void findGreeting(RecordsetCache& cache, const QString& handlerId, int index)
{
    positionOnHandler(cache, handlerId);
    Recordset& rules = cache.rsMessagingRule;
    rules.moveFirst();
    rules.find(QStringLiteral("Alias"), QString::fromLatin1(GreetingAlias.at(size_t(index))));
}

void findGreetingById(RecordsetCache& cache, const QString& handlerId, const QString& messagingRuleObjectID)
{
    positionOnHandler(cache, handlerId);
    Recordset& rules = cache.rsMessagingRule;
    rules.moveFirst();
    rules.find(QStringLiteral("MessagingRuleObjectID"), messagingRuleObjectID);
}

void findTransferRule(RecordsetCache& cache, const QString& handlerId, int index)
{
    positionOnHandler(cache, handlerId);
    Recordset& rules = cache.rsContactRule;
    rules.moveFirst();
    rules.find(QStringLiteral("Alias"), QString::fromLatin1(TransferRuleAlias.at(size_t(index))));
}

} // namespace EditorRows

void EditorRows::markStoredAsShown(Recordset& rs, const QString& column)
{
    runStepSilently([&] { rs.markShown({column}); });
}
