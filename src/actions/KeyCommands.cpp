/*
 * Carries out the popup's commands on a call handler's key entries: setting a key to ignore or to
 * skip the greeting, and locking or unlocking one key or all of them. findEntry turns the tree
 * row's link into the current rsMenuentry row, with the table filtered to the row's handler, and
 * also fetches the handler's alias for the change log. Each command writes through updateRow and
 * logs what was stored. When a write is refused, the stored lock or link is shown again.
 */
#include "actions/KeyCommands.h"

#include "actions/LinkPopUpMenu.h"
#include "actions/LinkPopUpState.h"
#include "actions/LinkRefresh.h"
#include "data/LinkKinds.h"
#include "data/SharedState.h"
#include "data/StoredValues.h"
#include "db/RecordsetSpot.h"
#include "db/RowUpdate.h"
#include "runtime/ErrorHandling.h"

#include <QAction>

namespace {

const QString kAlias = QStringLiteral("Alias");
const QString kMenuEntryObjectID = QStringLiteral("MenuEntryObjectID");
const QString kLocked = QStringLiteral("Locked");
const QString kUpdate = QStringLiteral("UPDATE");
const QString kMenuEntry = QStringLiteral("MenuEntry");
const QString kCallHandler = QStringLiteral("CallHandler");
// A handler has at most twelve key entries, so more rows under one parent means the filter did not
// take.
constexpr int kKeysOfAHandler = 12;

bool isLocked(const Variant& value)
{
    return isFlagSet(value);
}

} // namespace

KeyCommands::KeyCommands(SharedState& state, LinkPopUpState& popUpState, LinkPopUpMenu& menu, LinkRefresh& refresh)
    : m_state(state),
      m_popUpState(popUpState),
      m_menu(menu),
      m_refresh(refresh)
{
}

// Only the tree row's link is used. The entry is found by its own id when the link carries one,
// otherwise by its alias, which is the link's selector.
std::optional<KeyCommands::Entry> KeyCommands::findEntry(const QString& routine, const StepErrors& errors)
{
    const std::optional<ChosenLink> link = m_popUpState.treeRowLink();
    if (!link)
        return std::nullopt;
    RecordsetCache& cache = m_state.cache;
    Recordset& keys = cache.rsMenuentry;
    int count = 0;
    if (!runStep(m_state.prompts, errors, [&] {
            keys.setFilter(QStringLiteral("ParentObjectID"), link->ownerId);
            count = keys.recordCount();
        }))
        return std::nullopt;
    // With the filter not applied the count is the whole table's, and the command ends here with
    // nothing written.
    if (count > kKeysOfAHandler) {
        m_state.prompts.msgBox(QStringLiteral("Error in ") + routine
                               + QStringLiteral(" routing - rsMenuentry recordset does not have a proper filter on."));
        return std::nullopt;
    }
    Entry entry{*link, QString()};
    const bool found = runStep(m_state.prompts, errors, [&] {
        keys.moveFirst();
        if (link->recordId.isEmpty())
            keys.find(kAlias, link->selector);
        else
            keys.find(kMenuEntryObjectID, link->recordId);
        keys.field(kMenuEntryObjectID); // no current record: the entry is gone
        // The handler's row is searched only to read its alias.
        RecordsetSpot handlerSpot(cache.rsCallHandler, QStringLiteral("CallHandlerObjectID"));
        Recordset& ch = cache.rsCallHandler;
        ch.moveFirst();
        ch.find(QStringLiteral("CallHandlerObjectID"), link->ownerId);
        entry.parentAlias = ch.field(kAlias).textOrEmpty();
    });
    if (!found)
        return std::nullopt;
    return entry;
}

// Writes the action and sets the entry's conversation, destination id and destination type to Null
// in one update.
void KeyCommands::setKeyAction(const QString& routine, qint16 action)
{
    const QString prefix = QStringLiteral("Error in ") + routine + QLatin1Char(':');
    const std::optional<Entry> entry = findEntry(routine, StepErrors(prefix));
    if (!entry)
        return;
    Recordset& keys = m_state.cache.rsMenuentry;
    const QString columns[] = {QStringLiteral("Action"), QStringLiteral("ConversationName"), QStringLiteral("DestinationObjectID"),
                               QStringLiteral("DestinationObjectIDType")};
    const bool stored = runStep(m_state.prompts, StepErrors(prefix), [&] {
        updateRow(keys, [&] {
            keys.setField(columns[0], Variant(int(action)));
            keys.setField(columns[2], Variant::null());
            keys.setField(columns[3], Variant::null());
            keys.setField(columns[1], Variant::null());
        });
    });
    if (!stored) {
        // The refused update has read the entry again: its rows show what another program stored.
        runStepSilently([&] {
            m_refresh.showStored(entry->link, LinkPlace::Key, entry->link.selector,
                                 LinkAsStored::read(keys, columns[0], columns[1], columns[2], columns[3]));
        });
        return;
    }
    // Logs one line per column with the value the row now holds, the three cleared ones as Null.
    runStep(m_state.prompts, StepErrors(prefix), [&] {
        const Variant alias = keys.field(kAlias);
        for (const char* column : {"Action", "ConversationName", "DestinationObjectIDType", "DestinationObjectID"})
            m_state.changeLog.LogChange(kUpdate, kMenuEntry, alias, kCallHandler, Variant(entry->parentAlias),
                                        QString::fromLatin1(column), keys.field(QString::fromLatin1(column)));
    });
    // The entry is redrawn under its handler with the new action, and then the current row is
    // reloaded.
    runStep(m_state.prompts, StepErrors(prefix), [&] {
        m_refresh.redrawAsLeaf(entry->link.ownerId, entry->link.selector, action);
        m_refresh.reloadCurrentRow();
    });
}

void KeyCommands::LinkIgnoreKey_Click()
{
    setKeyAction(QStringLiteral("LinkIgnoreKey_Click"), LinkAction::IgnoreKey);
}

void KeyCommands::LinkSkipGreeting_Click()
{
    setKeyAction(QStringLiteral("LinkSkipGreeting_Click"), LinkAction::SkipGreeting);
}

// Toggles the entry's stored lock flag.
void KeyCommands::LinkLockKey_Click()
{
    const QString routine = QStringLiteral("LinkLockKey_Click");
    const QString prefix = QStringLiteral("Error in LinkLockKey_Click:");
    const std::optional<Entry> entry = findEntry(routine, StepErrors(prefix));
    if (!entry)
        return;
    Recordset& keys = m_state.cache.rsMenuentry;
    // The stored flag decides, not the item's mark, which may have been set for another row.
    const bool stored = runStep(m_state.prompts, StepErrors(prefix), [&] {
        updateRow(keys, [&] { keys.setField(kLocked, Variant(isLocked(keys.field(kLocked)) ? 0 : 1)); });
    });
    // Runs whether or not the write went through, so the item's mark follows the stored flag even
    // after a refused write.
    runStepSilently([&] { keys.showStored({kLocked}, [&] { m_menu.LinkLockKey->setChecked(isLocked(keys.field(kLocked))); }); });
    if (!stored)
        return;
    runStep(m_state.prompts, StepErrors(prefix), [&] {
        const Variant locked = keys.field(kLocked);
        // Logged as "1" or "0" text, taken from the flag after the write.
        m_state.changeLog.LogChange(kUpdate, kMenuEntry, keys.field(kAlias), kCallHandler, Variant(entry->parentAlias), kLocked,
                                    Variant(strNumberText(isLocked(locked) ? 1 : 0)));
    });
}

// routine names the command in the filter message, procedure in the error form.
void KeyCommands::lockAll(const QString& routine, const QString& procedure, bool locked)
{
    const StepErrors errors = StepErrors::shownAs(inProcedure(procedure, QStringLiteral("Form"), QStringLiteral("frmMain")));
    const std::optional<Entry> entry = findEntry(routine, errors);
    if (!entry)
        return;
    Recordset& keys = m_state.cache.rsMenuentry;
    QString current;
    // Remembers the entry the popup was opened on, so it can be made current again after the walk.
    bool moved = runStep(m_state.prompts, errors, [&] {
        current = keys.field(kMenuEntryObjectID).textOrEmpty();
        keys.moveFirst();
    });
    // All twelve as the command says, whatever lock another program or an earlier look left on
    // one of them; only Locked is written, so their other columns stay as stored. An entry that
    // cannot be written is reported and the next one is written all the same.
    bool anyStored = false;
    // A failed move ends the walk, as does the end of the filtered rows.
    while (moved && !keys.isEOF()) {
        if (runStep(m_state.prompts, errors, [&] {
                updateRow(
                    keys, [&] { keys.setField(kLocked, Variant(locked ? 1 : 0)); }, Recordset::Unmarked::Unchecked);
            }))
            anyStored = true;
        moved = runStep(m_state.prompts, errors, [&] { keys.moveNext(); });
    }
    // Back on the remembered entry, the Lock Key item shows that entry's stored flag.
    runStepSilently([&] {
        keys.moveFirst();
        keys.find(kMenuEntryObjectID, current);
        keys.showStored({kLocked}, [&] { m_menu.LinkLockKey->setChecked(isLocked(keys.field(kLocked))); });
    });
    // One line stands for the handler's keys: written when any of them was stored.
    if (anyStored)
        m_state.changeLog.LogChange(kUpdate, kMenuEntry, Variant(QStringLiteral("All")), kCallHandler, Variant(entry->parentAlias),
                                    locked ? QStringLiteral("Locked") : QStringLiteral("UnLocked"),
                                    Variant(QStringLiteral("TRUE")));
}

void KeyCommands::linkLockAllKeys_Click()
{
    lockAll(QStringLiteral("LinkLockAllKeys_Click"), QStringLiteral("linkLockAllKeys_Click"), true);
}

void KeyCommands::linkUnlockAllKeys_Click()
{
    lockAll(QStringLiteral("LinkUnLockAllKeys_Click"), QStringLiteral("linkUnlockAllKeys_Click"), false);
}
