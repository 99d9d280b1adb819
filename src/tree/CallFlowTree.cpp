/*
 * Builds and keeps an outline tree of call flow in an OutlineGrid. AddNewNode adds a top-level row
 * for a call handler, or for the subscriber that owns a primary handler, and expands it. ExpandRow
 * then adds one row per link of the handler: up to twelve keys, six greetings and the
 * after-message link, in that order. readLink reads each link, classify decides where it leads,
 * and insertLinkRow adds its row. The lookups move the shared cached recordsets, and KeptRows puts
 * them back afterwards. Every insert respects the grid's row limit, and during an expand-all the
 * limit is told only once.
 */
#include "tree/CallFlowTree.h"

#include "data/LinkKinds.h"
#include "data/SharedState.h"
#include "data/StoredValues.h"
#include "db/RecordsetSpot.h"
#include "runtime/ErrorHandling.h"
#include "runtime/RuntimeError.h"
#include "runtime/UserPrompts.h"
#include "tree/CacheFields.h"
#include "tree/TreePictures.h"
#include "tree/TreeRowModel.h"
#include "widgets/OutlineGrid.h"
#include "widgets/OutlineGridView.h"

#include <QAction>
#include <QWidget>
#include <array>
#include <limits>

using CacheFields::CallHandlerObjectID;

namespace {

const QString kParentObjectID = QStringLiteral("ParentObjectID");
const QString kAlias = QStringLiteral("Alias");
const QString kExpandRowError = QStringLiteral("Error in ExpandRow: ");
// A key's link columns: what its row shows, and so what a change of the key from the tree is
// checked against. Greetings and after-message links are changed from the pane only, which marks them.
const QStringList kDestinationColumns = {QStringLiteral("Action"), QStringLiteral("ConversationName"),
                                         QStringLiteral("DestinationObjectID"), QStringLiteral("DestinationObjectIDType")};

// The links of a call handler in the order their rows appear: twelve keys, six greetings, the
// after-message link.
constexpr int kFirstGreeting = 12;
// Positions 12 to 17 are the greetings and 18 is the after-message link; each position indexes
// kChildAlias.
constexpr int kAfterMessage = 18;
// A link that opens needs its own row and a placeholder, so one expansion adds at most 2 × 19 = 38
// rows.
static_assert(CallFlowTree::MostRowsOfOneExpansion == 2 * (kAfterMessage + 1));
// Every link row shows one of these in its ChildAlias column; the first twelve are also the Alias
// values that keys are found by in rsMenuentry.
const std::array<QString, 19> kChildAlias = {
    QStringLiteral("0"),   QStringLiteral("1"),   QStringLiteral("2"),   QStringLiteral("3"),   QStringLiteral("4"),
    QStringLiteral("5"),   QStringLiteral("6"),   QStringLiteral("7"),   QStringLiteral("8"),   QStringLiteral("9"),
    QStringLiteral("*"),   QStringLiteral("#"),   QStringLiteral("STD"), QStringLiteral("OFF"), QStringLiteral("ALT"),
    QStringLiteral("INT"), QStringLiteral("BSY"), QStringLiteral("ERR"), QStringLiteral("AM")};
// Alias values of the messaging rules, indexed by position minus kFirstGreeting: position 13 finds
// "Off Hours".
const std::array<QString, 6> kGreetingAlias = {QStringLiteral("Standard"), QStringLiteral("Off Hours"), QStringLiteral("Alternate"),
                                               QStringLiteral("Internal"), QStringLiteral("Busy"),      QStringLiteral("Error")};

// Only call handler and subscriber rows have links to build; every other type is a leaf or an
// invalid link.
bool opens(qint16 nodeType)
{
    return nodeType == TreeNodeType::CallHandler || nodeType == TreeNodeType::Subscriber;
}

// Where the shared recordsets stood, with their filters, put back when the scope ends: building and
// describing a branch looks up every destination in them, and where the pane's load left them
// stays as it was.
struct KeptRows {
    explicit KeptRows(RecordsetCache& cache)
        : callHandler(cache.rsCallHandler, CallHandlerObjectID),
          subscriber(cache.rsSubscriber, QStringLiteral("SubscriberObjectID")),
          interviewer(cache.rsInterviewHandler, QStringLiteral("InterviewHandlerObjectID")),
          directory(cache.rsNameLookupHandler, QStringLiteral("NameLookupHandlerObjectID")),
          keys(cache.rsMenuentry, QStringLiteral("MenuEntryObjectID")),
          greetings(cache.rsMessagingRule, QStringLiteral("MessagingRuleObjectID"))
    {
    }
    // Handler recordsets are kept by the id column that names their current row.
    RecordsetPosition callHandler;
    RecordsetPosition subscriber;
    RecordsetPosition interviewer;
    RecordsetPosition directory;
    RecordsetSpot keys;
    RecordsetSpot greetings;
};

} // namespace

// A link's raw columns: the action as stored, and destination and conversation as text, empty for
// Null.
struct CallFlowTree::Link {
    Variant action;
    QString destination;
    QString conversation;
};

// Where a link leads, as its row will show it.
struct CallFlowTree::Placement {
    bool drop = false; // no row for this link
    bool stop = false; // no row for this link nor for any later one
    qint16 type = TreeNodeType::Leaf;
    QString objectId;
    qint16 action = 0;
    QString conversation;

    // The row of a link with no action, or whose destination is not in its recordset, with
    // kInvalidLinkAction as its action.
    static Placement invalid()
    {
        Placement p;
        p.type = TreeNodeType::InvalidLink;
        p.action = kInvalidLinkAction;
        return p;
    }
};

CallFlowTree::CallFlowTree(SharedState& state, OutlineGrid& grid, const TreeDisplayOptions& options, QWidget* cursorWindow,
                           OutlineGridView* view)
    : m_state(state),
      m_prompts(state.prompts),
      m_grid(grid),
      m_options(options),
      m_cursorWindow(cursorWindow),
      m_view(view),
      m_pictures(treePictures())
{
    m_grid.setColumns({
        {TreeColumn::Main, 1365, false},
        {TreeColumn::Conversation, 960, true},
        {TreeColumn::Action, 960, true},
        {TreeColumn::ObjectID, 1605, true},
        {TreeColumn::NodeType, 960, true},
        {TreeColumn::ChildAlias, 960, true},
    });
    // The view draws from m_pictures, which dies with this object, so the destructor detaches it
    // again.
    if (m_view)
        m_view->setImageList(&m_pictures);
}

CallFlowTree::~CallFlowTree()
{
    if (m_view)
        m_view->setImageList(nullptr);
}

// %1 is filled with OutlineGrid::MaxRows, so the text follows the grid's limit.
QString CallFlowTree::rowLimitMessage()
{
    return QStringLiteral("The tree cannot hold more than %1 rows, so not every link of this object is shown.  "
                          "Start the tree again, or at another object, to see them.")
        .arg(OutlineGrid::MaxRows);
}

// Runs one step of row work with errors reported under the prefix, InvalidUseOfNull excepted;
// ExpandRow uses the result to tell whether the row exists at all.
bool CallFlowTree::rowStep(const QString& prefix, const std::function<void()>& step)
{
    return runStep(m_prompts, StepErrors(prefix).except(ErrorNumber::InvalidUseOfNull), step);
}

// A missing option action counts as unchecked.
bool CallFlowTree::checked(const QAction* option) const
{
    return option && option->isChecked();
}

// Does nothing without a cursor window; turning it off unsets the cursor rather than setting an
// arrow.
void CallFlowTree::setHourglass(bool on)
{
    if (!m_cursorWindow)
        return;
    if (on)
        m_cursorWindow->setCursor(Qt::WaitCursor);
    else
        m_cursorWindow->unsetCursor();
}

// During an expand-all, the first call sets m_limitToldDuringExpandAll and later calls return, so
// one box covers the whole run; outside it every call shows the box.
void CallFlowTree::tellRowLimit()
{
    if (m_expandAllInProgress) {
        if (m_limitToldDuringExpandAll)
            return;
        m_limitToldDuringExpandAll = true;
    }
    m_prompts.msgBox(rowLimitMessage());
}

// ---- the root -----------------------------------------------------------------------------------

void CallFlowTree::setTreeRoot(const QString& strObjectID, qint16 iNodeType)
{
    m_treeRootObjectID = strObjectID;
    m_treeRootNodeType = iNodeType;
}

// A failed step shows its message and the method goes on. Only a handler or subscriber that cannot
// be found ends it early.
void CallFlowTree::AddNewNode(const QString& strHandlerObjectID, qint16 /*iNodeType: the handler decides*/)
{
    const QString prefix = QStringLiteral("Error in AddNewNode:");
    auto step = [&](const std::function<void()>& body) { runStep(m_prompts, prefix, body); };
    // Redraw stays off until the expansion, outline and row change below are done.
    const OutlineGrid::RedrawOff redrawOff(m_grid);
    RecordsetCache& cache = m_state.cache;
    Recordset& ch = cache.rsCallHandler;

    bool found = false;
    step([&] {
        // Each lookup starts at the first row, so where earlier lookups left rsCallHandler does
        // not matter.
        ch.moveFirst();
        found = ch.find(CallHandlerObjectID, strHandlerObjectID);
    });
    // A failed find step also leaves found false, so the box is shown then too.
    if (!found) {
        m_prompts.msgBox(QStringLiteral("Could not find CallHandlerObjectID:") + strHandlerObjectID);
        return;
    }

    bool primary = false;
    step([&] { primary = isFlagSet(ch.field(QStringLiteral("IsPrimary"))); });
    QString name;
    qint16 type = TreeNodeType::CallHandler;
    // A primary handler belongs to a subscriber: the row is typed Subscriber and named from the
    // subscriber found through RecipientObjectID, but it keeps the handler's id.
    if (primary) {
        Recordset& sub = cache.rsSubscriber;
        bool subscriberFound = false;
        step([&] {
            sub.moveFirst();
            subscriberFound = sub.find(QStringLiteral("SubscriberObjectID"), ch.field(QStringLiteral("RecipientObjectID")));
        });
        if (!subscriberFound) {
            m_prompts.msgBox(QStringLiteral("Could not find subsriber in database!"));
            return;
        }
        type = TreeNodeType::Subscriber;
        // A root without a name is still a root: the box names the fault and the row stays empty.
        step([&] { name = sub.field(QStringLiteral("DisplayName")).toText(); });
    } else {
        step([&] { name = ch.field(QStringLiteral("TextName")).toText(); });
    }

    // The new root goes after all existing rows; at the grid's row limit insertRow fails and
    // nothing is expanded.
    const int row = m_grid.rowCount();
    if (!m_grid.insertRow(row, name)) {
        tellRowLimit();
        return;
    }
    step([&] {
        m_grid.setCellData(row, TreeColumn::NodeType, Variant(int(type)));
        m_grid.setCellPicture(row, TreeColumn::Main, treePictureKey(type));
        m_grid.setRowHeight(row, kTreeRowHeightTwips);
        m_grid.setIsNode(row, true);
        m_grid.setOutlineLevel(row, 0);
        m_grid.setCellText(row, TreeColumn::ObjectID, strHandlerObjectID);
    });
    // Only the first row added becomes the tree root; later calls add further top-level rows.
    if (m_grid.rowCount() == 1) {
        setTreeRoot(strHandlerObjectID, type);
    }
    ExpandRow(static_cast<qint16>(row));
    step([&] { m_grid.showOutline(1); });
    step([&] { m_grid.setRow(0); });
}

// ---- expansion --------------------------------------------------------------------------------

void CallFlowTree::ExpandRow(qint16 iRow)
{
    const int row = iRow;
    // Outside an expand-all, each expansion may tell the row limit again, so the once-only flag is
    // cleared.
    if (!m_expandAllInProgress)
        m_limitToldDuringExpandAll = false;
    int level = 0;
    // outlineLevel fails for a row that does not exist, and then rowStep returns false.
    if (!rowStep(kExpandRowError, [&] { level = m_grid.outlineLevel(row) + 1; }))
        return; // no such row: nothing to build and nothing to put back

    bool limitReached = false;
    {
        // Put back before the row change below, which shows the row's object: its load, not
        // this build, decides where the recordsets stand then.
        const KeptRows kept(m_state.cache);
        const OutlineGrid::RedrawOff redrawOff(m_grid);
        setHourglass(true);
        qint16 type = TreeNodeType::Leaf;
        QString objectId;
        // A failed read leaves the type Leaf, which leads to the unknown-type message below.
        rowStep(kExpandRowError, [&] { type = m_grid.cellData(row, TreeColumn::NodeType).toInt16(); });
        rowStep(kExpandRowError, [&] { objectId = m_grid.cellText(row, TreeColumn::ObjectID); });

        // buildLinks moves insertAt past each row it adds, so rows row+1 to insertAt-1 are exactly
        // the new ones.
        int insertAt = row + 1;
        if (opens(type))
            rowStep(kExpandRowError, [&] { buildLinks(objectId, level, insertAt, limitReached); });
        else
            m_prompts.msgBox(QStringLiteral("error!  Unknown node type passed to node builder routine:"));

        // The new rows come closed; the tree ignores these collapses while redraw is off.
        rowStep(kExpandRowError, [&] {
            // Placeholders are nodes too, so they are collapsed along with the link rows.
            for (int r = row + 1; r < insertAt; ++r) {
                if (m_grid.isNode(r))
                    m_grid.setCollapsed(r, true);
            }
        });
        setHourglass(false);
    }
    // Runs even when the build failed, selecting the expanded row again.
    rowStep(kExpandRowError, [&] { m_grid.setRow(row); });
    // The limit is told only after redraw is back on and the row is selected.
    if (limitReached)
        tellRowLimit();
}

// Finds the handler and filters keys and greetings to its children. Then, for each of the 19
// positions, it reads, classifies and inserts a row. A skipped, missing or dropped link gives no
// row, and a stop ends the loop.
void CallFlowTree::buildLinks(const QString& handlerObjectId, int level, int& insertAt, bool& limitReached)
{
    RecordsetCache& cache = m_state.cache;
    Recordset& ch = cache.rsCallHandler;
    ch.moveFirst();
    if (!ch.find(CallHandlerObjectID, handlerObjectId)) {
        m_prompts.msgBox(QStringLiteral("Error, could not find handler in database:") + handlerObjectId);
        return;
    }
    // Classifying a link moves rsCallHandler to its destination; every position starts back here.
    RecordsetPosition handler(ch, CallHandlerObjectID);
    const Variant handlerId = ch.field(CallHandlerObjectID);
    // Both child recordsets are filtered by the handler's id; KeptRows in ExpandRow puts their
    // earlier filters back.
    cache.rsMenuentry.setFilter(kParentObjectID, handlerId);
    cache.rsMessagingRule.setFilter(kParentObjectID, handlerId);
    const bool greetings = checked(m_options.ShowAfterGreetingLinks);
    const bool afterMessage = checked(m_options.ShowAfterMessageLinks);

    // k runs from 0 to 18: keys 0–11, greetings 12–17 and the after-message link 18.
    for (int k = 0; k <= kAfterMessage; ++k) {
        bool stop = false;
        // A failing position does not end the loop, since stop stays false; the next position is
        // still tried.
        rowStep(kExpandRowError, [&] {
            // The after-message link reads rsCallHandler's current row, so it must be the handler
            // again after earlier positions looked up destinations.
            handler.restore();
            cache.rsMenuentry.moveFirst();
            // Greetings are skipped unless ShowAfterGreetingLinks is checked, and the
            // after-message link unless ShowAfterMessageLinks is.
            if ((k >= kFirstGreeting && k < kAfterMessage && !greetings) || (k == kAfterMessage && !afterMessage))
                return;
            Link link;
            if (!readLink(k, handlerId, link))
                return;
            const Placement placement = classify(link);
            if (placement.stop) {
                stop = true;
                return;
            }
            if (placement.drop)
                return;
            // A destination that opens needs its row and a placeholder, so two rows. At the limit
            // the loop stops, and ExpandRow tells the limit once redraw is back on.
            if (!m_grid.canAddRows(opens(placement.type) ? 2 : 1)) {
                limitReached = stop = true;
                return;
            }
            insertAt = insertLinkRow(insertAt, level, k, placement);
        });
        if (stop)
            break;
    }
}

// Fills the link from the row for the position: a key found by alias in the filtered rsMenuentry,
// a greeting found by alias in rsMessagingRule, or the after-message columns of rsCallHandler's
// current row. Returns false when a key or greeting row is missing.
bool CallFlowTree::readLink(int position, const Variant& handlerId, Link& link)
{
    RecordsetCache& cache = m_state.cache;
    if (position < kFirstGreeting) {
        Recordset& menu = cache.rsMenuentry;
        if (!menu.find(kAlias, kChildAlias[size_t(position)])) {
            // A missing key goes to the change log rather than to a box, and only that position is
            // skipped.
            m_state.changeLog.LogChange(QStringLiteral("(error) Could not find menu entry referenced in database.  Missing menu#:")
                                        + QLatin1Char(' ') + QString::number(position));
            m_state.changeLog.LogChange(QStringLiteral("     Skipping this menu entry and moving to the next.  Please contact "
                                                       "Pellworth Labs support"));
            return false;
        }
        link = {menu.field(QStringLiteral("Action")), menu.field(QStringLiteral("DestinationObjectID")).textOrEmpty(),
                menu.field(QStringLiteral("ConversationName")).textOrEmpty()};
        menu.markShown(kDestinationColumns);
        return true;
    }
    if (position < kAfterMessage) {
        Recordset& rules = cache.rsMessagingRule;
        // With no rules at all, a box is shown for each of the six greeting positions, since each
        // one returns false and the loop goes on.
        rules.setFilter(kParentObjectID, handlerId);
        if (rules.recordCount() == 0) {
            m_prompts.msgBox(
                QStringLiteral("Could not find any messaging rules for the selected call handler!  Contact QSD for help."));
            return false;
        }
        rules.moveFirst();
        // A missing greeting is skipped without any message.
        if (!rules.find(kAlias, kGreetingAlias[size_t(position - kFirstGreeting)]))
            return false;
        link = {rules.field(QStringLiteral("Action")), rules.field(QStringLiteral("DestinationObjectID")).textOrEmpty(),
                rules.field(QStringLiteral("ConversationName")).textOrEmpty()};
        return true;
    }
    Recordset& ch = cache.rsCallHandler;
    link = {ch.field(QStringLiteral("AfterMessageAction")), ch.field(QStringLiteral("AfterMessageObjectID")).textOrEmpty(),
            ch.field(QStringLiteral("AfterMessageConversation")).textOrEmpty()};
    return true;
}

// The action and conversation pick the link kind. The kind's target decides which recordset must
// hold the destination and what type the row gets. A destination that cannot be found gives an
// invalid-link row.
CallFlowTree::Placement CallFlowTree::classify(const Link& link)
{
    // A link without an action leads nowhere the tree can show; it is marked rather than guessed.
    if (link.action.isNull() || link.action.isEmpty())
        return Placement::invalid();

    const bool noLeafs = checked(m_options.ShowNoLeafs);
    const qint64 code = link.action.toInt64();
    // Actions outside the qint16 range cannot name a kind: an action of 70000 gets no kind and
    // falls to the cases below.
    const LinkKind* kind = code >= std::numeric_limits<qint16>::min() && code <= std::numeric_limits<qint16>::max()
                               ? findLinkKind(static_cast<qint16>(code), link.conversation)
                               : nullptr;
    Placement p;
    p.conversation = link.conversation;
    // A GoTo whose conversation matches no kind still gets a Leaf row, with the GoTo action and
    // that conversation, after a message.
    if (!kind && code == LinkAction::GoTo) {
        p.action = LinkAction::GoTo;
        m_prompts.msgBox(QStringLiteral("Error ExpandRow - Bad destionation conversation name"));
        return p;
    }
    // Any other unknown action stops this link and every later one of the handler.
    if (!kind) {
        m_prompts.msgBox(QStringLiteral("Error in ExpandRow function - bad action value passed in"));
        p.stop = true;
        return p;
    }

    p.action = kind->action;
    const QString& x = link.destination;
    RecordsetCache& cache = m_state.cache;
    switch (kind->target) {
    case LinkTarget::None:
        // Leaf targets are dropped when ShowNoLeafs is checked, and an ignore-key action is also
        // dropped when ShowIgnoreKey is unchecked.
        p.drop = noLeafs || (kind->action == LinkAction::IgnoreKey && !checked(m_options.ShowIgnoreKey));
        return p;
    case LinkTarget::DirectoryHandler: {
        Recordset& nlh = cache.rsNameLookupHandler;
        nlh.moveFirst();
        if (nlh.find(QStringLiteral("NameLookupHandlerObjectID"), x)) {
            p.type = TreeNodeType::DirectoryHandler;
            p.objectId = x;
        } else {
            p = Placement::invalid();
        }
        // Directory handlers count as leaves: under ShowNoLeafs the row is dropped even when the
        // destination was invalid.
        p.drop = noLeafs;
        return p;
    }
    case LinkTarget::Interviewer: {
        // Interviewers are dropped under ShowNoLeafs before any lookup, so a missing one is not
        // marked invalid then.
        if (noLeafs) {
            p.drop = true;
            return p;
        }
        Recordset& ih = cache.rsInterviewHandler;
        ih.moveFirst();
        if (!ih.find(QStringLiteral("InterviewHandlerObjectID"), x))
            return Placement::invalid();
        p.type = TreeNodeType::Interviewer;
        p.objectId = x;
        return p;
    }
    case LinkTarget::CallHandler: {
        Recordset& ch = cache.rsCallHandler;
        ch.moveFirst();
        if (!ch.find(CallHandlerObjectID, x))
            return Placement::invalid();
        // A primary handler is shown as its subscriber and counts as invalid when that subscriber
        // is gone; the row keeps the handler's id.
        if (isFlagSet(ch.field(QStringLiteral("IsPrimary")))) {
            Recordset& sub = cache.rsSubscriber;
            sub.moveFirst();
            if (!sub.find(QStringLiteral("SubscriberObjectID"), ch.field(QStringLiteral("RecipientObjectID"))))
                return Placement::invalid();
            p.type = TreeNodeType::Subscriber;
        } else {
            p.type = TreeNodeType::CallHandler;
        }
        p.objectId = x;
        return p;
    }
    }
    // Reached only for a target the switch does not list; the row stays a Leaf.
    return p;
}

// Inserts the row of link `position` at `at` and returns the position after it and its placeholder.
int CallFlowTree::insertLinkRow(int at, int level, int position, const Placement& placement)
{
    // At the row limit nothing is inserted and `at` comes back unchanged; buildLinks has already
    // checked canAddRows.
    if (!m_grid.insertRow(at, QStringLiteral("temp")))
        return at;
    m_grid.setRowHeight(at, kTreeRowHeightTwips);
    m_grid.setCellText(at, TreeColumn::ObjectID, placement.objectId);
    m_grid.setCellText(at, TreeColumn::ChildAlias, kChildAlias[size_t(position)]);
    m_grid.setCellData(at, TreeColumn::NodeType, Variant(int(placement.type)));
    m_grid.setCellData(at, TreeColumn::Action, Variant(int(placement.action)));
    m_grid.setIsNode(at, true);
    m_grid.setOutlineLevel(at, level);
    PopulateRowInfo(static_cast<qint16>(at), placement.action, placement.conversation);
    // The next link goes after this row and everything under it, placeholder included.
    return m_grid.subtreeEnd(at);
}

// Puts an untitled node one level deeper just below an opening row so that it can be expanded,
// then collapses the row; isPlaceholder recognises such rows.
void CallFlowTree::addPlaceholder(int row)
{
    if (!m_grid.insertRow(row + 1)) {
        tellRowLimit();
        return;
    }
    m_grid.setOutlineLevel(row + 1, m_grid.outlineLevel(row) + 1);
    m_grid.setIsNode(row + 1, true);
    m_grid.setCollapsed(row, true);
}

// ---- outline ------------------------------------------------------------------------------------

bool CallFlowTree::bIsAncestor(const QString& strObjectID, qint16 iRow)
{
    bool found = false;
    // Walks from the row up through its parents, comparing ids without regard to case; a bad row
    // index leaves found false.
    runStep(m_prompts, StepErrors(QStringLiteral("Error in bIsAncestor=")).except(OutlineGrid::InvalidIndex), [&] {
        OutlineGrid::Node node = m_grid.node(iRow);
        while (node.isValid() && !found) {
            found = m_grid.cellText(node.row(), TreeColumn::ObjectID).compare(strObjectID, Qt::CaseInsensitive) == 0;
            // Row 0 ends the walk without being asked for a parent.
            if (node.row() == 0)
                break;
            node = node.parent();
        }
    });
    return found;
}

// Removes the children one at a time from the last. Each pass walks the siblings from the first
// child to the last and removes that one's subtree, so three children take three passes.
void CallFlowTree::RemoveChildren(qint16 iRow)
{
    const QString prefix = QStringLiteral("Error in RemoveTreeBranch:");
    const int row = iRow;
    int children = 0;
    runStep(m_prompts, prefix, [&] { children = m_grid.childCount(row); });
    for (int i = 0; i < children; ++i) {
        runStep(m_prompts, prefix, [&] {
            int last = m_grid.firstChildRow(row);
            for (int next = last; next >= 0; next = m_grid.nextSiblingRow(next))
                last = next;
            if (last >= 0)
                m_grid.removeSubtree(last);
        });
    }
}

void CallFlowTree::ClearTree()
{
    m_grid.setRowCount(0);
}

bool CallFlowTree::isPlaceholder(int row) const
{
    // Row 0 never counts. Row 7 is a placeholder when its main text is empty and row 6 is its
    // parent.
    return row > 0 && m_grid.cellText(row, TreeColumn::Main).isEmpty() && m_grid.parentRow(row) == row - 1;
}
