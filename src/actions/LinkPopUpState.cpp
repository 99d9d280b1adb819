/*
 * Decides which items of the link action popup are visible, enabled and checked for the tree's
 * current row, and remembers that row's link by owner and record ids for the commands chosen
 * afterwards. AdjustMenuSettings reads the row's child alias and its parent's object id and finds
 * the owner in the shared call handler recordset. It then reads the stored action, conversation
 * and destination type from the handler's after-message columns, the greeting's messaging rule or
 * the key's menu entry, and markStoredLink turns those three values into checked items.
 * treeRowLink, paneLink and commandLink later hand the remembered link to the commands, choosing
 * between the tree row and a pane button by the flag that setLinkFromTab sets and that paneShows
 * or resetLinkFromTab clears.
 */
#include "actions/LinkPopUpState.h"

#include "actions/LinkPopUpMenu.h"
#include "data/LinkKinds.h"
#include "data/SharedState.h"
#include "data/StoredValues.h"
#include "db/RecordsetSpot.h"
#include "pane/PaneControls.h"
#include "runtime/ErrorHandling.h"
#include "tree/TreeRowModel.h"
#include "widgets/OutlineGrid.h"

#include <QAction>
#include <array>
#include <functional>

namespace {

const QString kCallHandlerObjectID = QStringLiteral("CallHandlerObjectID");
const QString kParentObjectID = QStringLiteral("ParentObjectID");
const QString kAlias = QStringLiteral("Alias");

// Indexes into Test::appliesTo in markStoredLink, so this order of key, greeting, after-message
// must match that array's order.
enum Column { KeyColumn = 0, GreetingColumn = 1, AfterMessageColumn = 2 };

} // namespace

// The three values markStoredLink tests, read as Variants from the key's menu entry, the
// greeting's messaging rule or the handler's after-message columns.
struct LinkPopUpState::StoredLink {
    Variant action;
    Variant conversation;
    Variant objectType;
};

LinkPopUpState::LinkPopUpState(SharedState& state, OutlineGrid& grid, LinkPopUpMenu& menu)
    : m_state(state),
      m_grid(grid),
      m_menu(menu)
{
}

std::optional<ChosenLink> LinkPopUpState::treeRowLink() const
{
    const int row = m_grid.row();
    // Row 0 is the root, which has no parent row and so no link.
    if (row < 1 || row >= m_grid.rowCount())
        return std::nullopt;
    const QString selector = m_grid.cellText(row, TreeColumn::ChildAlias);
    const QString ownerId = m_grid.cellText(m_grid.parentRow(row), TreeColumn::ObjectID).trimmed();
    // The remembered link is reused only when the alias matches exactly and the owner id matches
    // ignoring case; it carries the recordId that AdjustMenuSettings found, while a link built
    // from the row has an empty recordId.
    if (m_chosen && m_chosen->selector == selector && m_chosen->ownerId.compare(ownerId, Qt::CaseInsensitive) == 0)
        return m_chosen;
    return ChosenLink{selector, ownerId, QString()};
}

void LinkPopUpState::paneShows(const QString& strObjectID)
{
    // Nothing to forget when no pane link is held or it belongs to the object now shown, compared
    // ignoring case.
    if (!m_paneChosen || m_paneChosen->ownerId.compare(strObjectID, Qt::CaseInsensitive) == 0)
        return;
    m_paneChosen.reset();
    m_bLinkFromTab = false;
}

std::optional<ChosenLink> LinkPopUpState::commandLink() const
{
    return m_bLinkFromTab ? paneLink(m_strTabChildAlias) : treeRowLink();
}

std::optional<ChosenLink> LinkPopUpState::paneLink(const QString& selector) const
{
    // A pane link is returned only for the selector it was set for; another selector yields none,
    // not the tree row's link.
    if (m_paneChosen && m_paneChosen->selector == selector)
        return m_paneChosen;
    return std::nullopt;
}

void LinkPopUpState::AdjustMenuSettings()
{
    UserPrompts& prompts = m_state.prompts;
    const StepErrors errors(QStringLiteral("Error in AdjustMenuSettings routine:"));
    // Cleared first, so an early return leaves no link from an earlier row; once the row's link is
    // set further down, an error return keeps it with an empty recordId.
    m_chosen.reset();

    for (QAction* item : m_menu.items())
        item->setVisible(true);
    const int row = m_grid.row();
    // On the root row every item stays visible, and nothing is unchecked or disabled.
    if (row == 0)
        return;
    const bool onRow = row > 0 && row < m_grid.rowCount();
    const QString childAlias = onRow ? m_grid.cellText(row, TreeColumn::ChildAlias) : QString();
    const bool greeting = greetingAliasOfCode(childAlias).has_value();
    // Greeting and after-message rows show only the set-as-root item; every other row keeps every
    // item visible.
    if (greeting || childAlias == QLatin1String("AM")) {
        for (QAction* item : m_menu.items())
            item->setVisible(item == m_menu.PopUpSetAsTreeRoot);
    }
    m_menu.PopUpSetAsTreeRoot->setEnabled(false);
    for (QAction* item : m_menu.commandItems())
        item->setChecked(false);
    m_menu.LinkAttemptTransfer->setEnabled(false);
    m_menu.LinkSendToGreeting->setEnabled(false);
    // Off the grid, with the row below 0 or past the last, the items stay cleared and no link is
    // remembered.
    if (!onRow)
        return;

    const QString ownerId = m_grid.cellText(m_grid.parentRow(row), TreeColumn::ObjectID).trimmed();
    m_chosen = ChosenLink{childAlias, ownerId, QString()};
    // The node type decides whether set-as-root is enabled and whether a handler destination
    // checks the subscriber or the call handler item.
    const qint16 nodeType = m_grid.cellData(row, TreeColumn::NodeType).toInt16();

    // The owner's rows are looked up here and every recordset is put back afterwards: the pane's
    // editors and the tree find them where they left them, and the commands find the link by
    // the ids remembered here.
    RecordsetCache& cache = m_state.cache;
    RecordsetSpot handlerSpot(cache.rsCallHandler, kCallHandlerObjectID);
    RecordsetSpot greetingSpot(cache.rsMessagingRule, QStringLiteral("MessagingRuleObjectID"));
    RecordsetSpot keySpot(cache.rsMenuentry, QStringLiteral("MenuEntryObjectID"));

    bool ownerFound = false;
    // Each recordset step runs inside runStep; when it returns false the routine stops with the
    // menu as set so far.
    if (!runStep(prompts, errors, [&] {
            Recordset& ch = cache.rsCallHandler;
            ch.moveFirst();
            // Leaves rsCallHandler on the owner's row, which the after-message branch reads its
            // fields from.
            ownerFound = ch.find(kCallHandlerObjectID, ownerId);
        }))
        return;
    if (!ownerFound) {
        prompts.msgBox(QStringLiteral("error in AdjustMenuSettings routine - no handler found for parent of node."));
        return;
    }
    // Counted under this routine's own filter: a filter left by another routine proves nothing.
    int entries = 0;
    if (!runStep(prompts, errors, [&] {
            cache.rsMenuentry.setFilter(kParentObjectID, ownerId);
            entries = cache.rsMenuentry.recordCount();
        }))
        return;
    // Fewer than two menu entries under the owner stops the routine; for example, a count of 1
    // ends here before any item is checked.
    if (entries < 2) {
        prompts.msgBox(QStringLiteral("error in AdjustMenuSettings routine - no menu entries found for parent of selected node."));
        return;
    }
    if (nodeType == TreeNodeType::CallHandler || nodeType == TreeNodeType::Subscriber || nodeType == TreeNodeType::DuplicateHandler
        || nodeType == TreeNodeType::DuplicateSubscriber)
        m_menu.PopUpSetAsTreeRoot->setEnabled(true);

    StoredLink stored;
    int column = KeyColumn;
    // For after-message, the fields are columns of the owner's own call handler row, so the record
    // id is the owner's id.
    if (childAlias == QLatin1String("AM")) {
        column = AfterMessageColumn;
        if (!runStep(prompts, errors, [&] {
                const Recordset& ch = cache.rsCallHandler;
                stored = {ch.field(QStringLiteral("AfterMessageAction")), ch.field(QStringLiteral("AfterMessageConversation")),
                          ch.field(QStringLiteral("AfterMessageObjectIDType"))};
                m_chosen->recordId = ownerId;
            }))
            return;
    } else if (greeting) {
        column = GreetingColumn;
        Recordset& rules = cache.rsMessagingRule;
        int count = 0;
        if (!runStep(prompts, errors, [&] {
                rules.setFilter(kParentObjectID, ownerId);
                count = rules.recordCount();
            }))
            return;
        // Every call handler has one row for each of its greetings.
        if (count != GreetingCount) {
            prompts.msgBox(
                QStringLiteral("Error in AdjustMenuSettings routine - filter for messaging rules has not been applied properly"));
            return;
        }
        if (!runStep(prompts, errors, [&] {
                rules.moveFirst();
                // greetingAliasOfCode had a value for this alias above, so dereferencing it here
                // holds.
                rules.find(kAlias, *greetingAliasOfCode(childAlias));
                m_chosen->recordId = rules.field(QStringLiteral("MessagingRuleObjectID")).textOrEmpty();
                stored = {rules.field(QStringLiteral("Action")), rules.field(QStringLiteral("ConversationName")),
                          rules.field(QStringLiteral("DestinationObjectIDType"))};
            }))
            return;
    } else {
        Recordset& keys = cache.rsMenuentry;
        bool found = false;
        if (!runStep(prompts, errors, [&] {
                keys.moveFirst();
                found = keys.find(kAlias, childAlias);
            }))
            return;
        if (!found) {
            prompts.msgBox(QStringLiteral("Error in AdjustMenuSettings routine - could not find child alias:") + childAlias);
            return;
        }
        if (!runStep(prompts, errors, [&] {
                m_chosen->recordId = keys.field(QStringLiteral("MenuEntryObjectID")).textOrEmpty();
                const Variant locked = keys.field(QStringLiteral("Locked"));
                m_menu.LinkLockKey->setChecked(isFlagSet(locked));
                // The item's mark is what a lock or unlock of this key is checked against.
                keys.markShown({QStringLiteral("Locked")});
                stored = {keys.field(QStringLiteral("Action")), keys.field(QStringLiteral("ConversationName")),
                          keys.field(QStringLiteral("DestinationObjectIDType"))};
            }))
            return;
    }
    // The column tells markStoredLink which of its tests apply to this place.
    runStep(prompts, errors, [&] { markStoredLink(stored, column, nodeType); });
}

void LinkPopUpState::markStoredLink(const StoredLink& link, int column, qint16 rowNodeType)
{
    struct Test {
        std::function<bool(const StoredLink&)> holds;
        QAction* item;
        std::array<bool, 3> appliesTo; // key, greeting, after-message
    };
    // Tried in order: the first test that applies to the column and holds checks its item and ends
    // the routine, so no destination item is checked. For example, a greeting storing HangUp
    // checks LinkHangUp, while an IgnoreKey action on a greeting skips that test and falls through
    // to the destination type.
    const std::array<Test, 6> fixed = {{
        {[](const StoredLink& l) { return holdsCode(l.action, LinkAction::IgnoreKey); },
         m_menu.LinkIgnoreKey,
         {true, false, false}},
        {[](const StoredLink& l) { return holdsCode(l.action, LinkAction::HangUp); }, m_menu.LinkHangUp, {true, true, true}},
        {[](const StoredLink& l) { return holdsCode(l.action, LinkAction::TakeMessage); },
         m_menu.LinkTakeMessage,
         {true, true, false}},
        {[](const StoredLink& l) { return holdsCode(l.action, LinkAction::SkipGreeting); },
         m_menu.LinkSkipGreeting,
         {true, false, false}},
        {[](const StoredLink& l) { return holdsName(l.conversation, "SubSignIn"); }, m_menu.LinkSignIn, {true, true, true}},
        {[](const StoredLink& l) { return holdsName(l.conversation, "GreetingsAdministrator"); },
         m_menu.LinkGreetingsAdministrator,
         {true, true, true}},
    }};
    for (const Test& test : fixed) {
        if (test.appliesTo[size_t(column)] && test.holds(link)) {
            test.item->setChecked(true);
            return;
        }
    }

    // A Subscriber destination counts as a handler only in the key column. The item checked
    // follows the row's node type, not the stored type: a Subscriber row checks LinkSubscriber,
    // and any other row checks LinkCallHandler.
    const bool toHandler = holdsCode(link.objectType, LinkObjectType::CallHandler)
                           || (column == KeyColumn && holdsCode(link.objectType, LinkObjectType::Subscriber));
    if (toHandler)
        (rowNodeType == TreeNodeType::Subscriber ? m_menu.LinkSubscriber : m_menu.LinkCallHandler)->setChecked(true);
    else if (holdsCode(link.objectType, LinkObjectType::Interviewer))
        m_menu.LinkInterviewer->setChecked(true);
    else if (holdsCode(link.objectType, LinkObjectType::DirectoryHandler))
        m_menu.LinkDirectoryHandler->setChecked(true);
    else
        m_state.prompts.msgBox(QStringLiteral("error in AdjustMenuSettings routine - invalid object type"));

    // Transfer and send-to-greeting are enabled for both call handler and subscriber destinations,
    // and the conversation picks which is checked: PHTransfer checks Attempt Transfer, and
    // anything else checks Send To Greeting.
    if (holdsCode(link.objectType, LinkObjectType::CallHandler) || holdsCode(link.objectType, LinkObjectType::Subscriber)) {
        m_menu.LinkAttemptTransfer->setEnabled(true);
        m_menu.LinkSendToGreeting->setEnabled(true);
        (holdsName(link.conversation, "PHTransfer") ? m_menu.LinkAttemptTransfer : m_menu.LinkSendToGreeting)->setChecked(true);
    }
}
