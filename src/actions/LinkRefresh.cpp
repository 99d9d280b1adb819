#include "actions/LinkRefresh.h"

#include "actions/LinkPopUpState.h"
#include "data/LinkDisplay.h"
#include "data/LinkKinds.h"
#include "data/SharedState.h"
#include "data/StoredValues.h"
#include "db/RecordsetSpot.h"
#include "pane/PaneOperations.h"
#include "tree/TreeRowModel.h"
#include "widgets/OutlineGrid.h"

#include <QAction>
#include <QLineEdit>

namespace {

bool isSkip(const QString& objectId)
{
    return objectId.compare(QLatin1String("skip"), Qt::CaseInsensitive) == 0;
}

// A link that leads to no object: its row is a leaf, as a rebuilt tree shows it.
bool leadsNowhere(qint16 action, const QString& conversation)
{
    const LinkKind* kind = findLinkKind(action, conversation);
    return kind && kind->target == LinkTarget::None;
}

} // namespace

LinkAsStored LinkAsStored::read(const Recordset& rs, const QString& action, const QString& conversation, const QString& objectId,
                                const QString& objectType)
{
    LinkAsStored link;
    link.objectId = rs.field(objectId).textOrEmpty();
    link.conversation = rs.field(conversation).textOrEmpty();
    const Variant storedAction = rs.field(action);
    const Variant storedType = rs.field(objectType);
    link.action = storedAction.isNull() ? kLinkKeepsStored : storedAction.toInt16();
    link.type = storedType.isNull() ? kLinkKeepsStored : storedType.toInt16();
    return link;
}

LinkRefresh::LinkRefresh(SharedState& state, const LinkPopUpState& popUpState)
    : m_state(state),
      m_popUpState(popUpState)
{
}

bool LinkRefresh::checked(const QAction* option) const
{
    return option && option->isChecked();
}

QList<int> LinkRefresh::rowsShowingLink(const QString& ownerId, const QString& rowCode) const
{
    QList<int> rows;
    OutlineGrid* grid = m_parts.grid;
    if (!grid || ownerId.isEmpty() || rowCode.isEmpty())
        return rows;
    // Last row first: redrawing a row adds or removes rows below it only.
    for (int r = grid->rowCount() - 1; r > 0; --r) {
        if (grid->cellText(r, TreeColumn::ChildAlias) != rowCode)
            continue;
        const int parent = grid->parentRow(r);
        if (parent >= 0 && grid->cellText(parent, TreeColumn::ObjectID).compare(ownerId, Qt::CaseInsensitive) == 0)
            rows << r;
    }
    return rows;
}

void LinkRefresh::redrawAsLeaf(const QString& ownerId, const QString& rowCode, qint16 iAction)
{
    if (!m_parts.grid || !m_parts.tree)
        return;
    for (int r : rowsShowingLink(ownerId, rowCode)) {
        m_parts.grid->setCellData(r, TreeColumn::NodeType, Variant(int(TreeNodeType::Leaf)));
        m_parts.grid->setCellText(r, TreeColumn::ObjectID, QString());
        m_parts.tree->PopulateRowInfo(static_cast<qint16>(r), iAction, QString());
    }
}

void LinkRefresh::showObject(const PaneObject& object)
{
    // Read again first, as the row change that shows a row does: what another program changed
    // meanwhile shows in the pane and the references too.
    m_state.cache.RequeryAllRecordsets();
    if (m_parts.selection) {
        m_parts.selection->ShowObject(object.id, object.type);
    } else if (m_parts.pane) {
        m_parts.pane->ShowNodeTypeTab(object.type);
        m_parts.pane->LoadTabInfo(object.id, object.type);
    }
}

bool LinkRefresh::reloadShownObject()
{
    // With the object list in front the pane shows an object picked there, which the tree's
    // current row need not show: the object is shown again by what the pane shows.
    if (!m_parts.window || !m_parts.window->GridViewInFront())
        return false;
    if (const std::optional<PaneObject> shown = paneObject())
        showObject(*shown);
    return true;
}

void LinkRefresh::reloadCurrentRow()
{
    if (reloadShownObject())
        return;
    if (m_parts.selection && m_parts.grid && m_parts.grid->row() >= 0)
        m_parts.selection->ATTree_AfterRowColChange(0, 0, m_parts.grid->row(), m_parts.grid->col());
}

void LinkRefresh::updateRows(const ChosenLink& link, const QString& rowCode, const QString& strObjectID,
                             const QString& strConversation, qint16 iAction, qint16 iKeyType, bool bIsPrimary)
{
    OutlineGrid* grid = m_parts.grid;
    if (!grid || !m_parts.tree)
        return;
    const bool nowhere = iAction >= 0 && leadsNowhere(iAction, strConversation);
    for (int r : rowsShowingLink(link.ownerId, rowCode)) {
        const QString before = grid->cellText(r, TreeColumn::ObjectID);
        if (nowhere) {
            grid->setCellText(r, TreeColumn::ObjectID, QString());
            grid->setCellData(r, TreeColumn::NodeType, Variant(int(TreeNodeType::Leaf)));
        } else {
            if (!strObjectID.isEmpty() && !isSkip(strObjectID))
                grid->setCellText(r, TreeColumn::ObjectID, strObjectID);
            if (iKeyType >= 0) {
                qint16 type = iKeyType;
                if (iKeyType == LinkObjectType::CallHandler)
                    type = bIsPrimary ? TreeNodeType::Subscriber : TreeNodeType::CallHandler;
                grid->setCellData(r, TreeColumn::NodeType, Variant(int(type)));
            }
        }
        // Children of the former destination do not belong under the new one.
        if (grid->cellText(r, TreeColumn::ObjectID).compare(before, Qt::CaseInsensitive) != 0)
            m_parts.tree->RemoveChildren(static_cast<qint16>(r));
        if (iAction >= 0)
            m_parts.tree->PopulateRowInfo(static_cast<qint16>(r), iAction, strConversation);
    }
}

void LinkRefresh::reloadPane()
{
    if (!m_parts.pane || reloadShownObject())
        return;
    OutlineGrid* grid = m_parts.grid;
    if (!grid || grid->row() < 0)
        return;
    const int row = grid->row();
    showObject({grid->cellText(row, TreeColumn::ObjectID), grid->cellData(row, TreeColumn::NodeType).toInt16()});
}

std::optional<LinkRefresh::PaneObject> LinkRefresh::paneObject() const
{
    PaneObject object;
    if (!m_parts.pane || !m_parts.pane->ShownObject(object.id, object.type))
        return std::nullopt;
    return object;
}

bool LinkRefresh::rowShows(int row, const PaneObject& object) const
{
    const OutlineGrid* grid = m_parts.grid;
    if (!grid || row < 0 || row >= grid->rowCount()
        || grid->cellText(row, TreeColumn::ObjectID).compare(object.id, Qt::CaseInsensitive) != 0)
        return false;
    qint16 type = grid->cellData(row, TreeColumn::NodeType).toInt16();
    if (type == TreeNodeType::DuplicateHandler)
        type = TreeNodeType::CallHandler;
    else if (type == TreeNodeType::DuplicateSubscriber)
        type = TreeNodeType::Subscriber;
    return type == object.type;
}

void LinkRefresh::reloadPaneObject(const PaneObject& object, bool treeRebuilt)
{
    OutlineGrid* grid = m_parts.grid;
    if (treeRebuilt && grid) {
        // The new tree's first row of the object becomes current, so that the tree and the pane
        // agree; the row change shows it, and the popup acts on the row's link. An object the new
        // tree does not show leaves the root current, as after any rebuild, and the pane, the
        // references and the popup on the object.
        for (int r = 0; r < grid->rowCount(); ++r) {
            if (!rowShows(r, object))
                continue;
            if (grid->row() != r)
                grid->setRow(r);
            else if (m_parts.selection)
                m_parts.selection->ATTree_AfterRowColChange(0, 0, r, grid->col());
            return;
        }
    }
    showObject(object);
}

void LinkRefresh::showInBox(const ChosenLink& link, Recordset& rs, const QString& keyColumn, const QString& prefix)
{
    QLineEdit* box = m_parts.pane ? m_parts.pane->linkBox(link.selector) : nullptr;
    if (!box)
        return;
    // Read from the link's own row; the pane's editors find the recordset where it stood.
    QString destination;
    QString conversation;
    qint16 action = 0;
    {
        const RecordsetSpot spot(rs, keyColumn);
        rs.moveFirst();
        rs.find(keyColumn, link.recordId);
        destination = rs.field(prefix + QStringLiteral("ObjectID")).textOrEmpty();
        conversation = rs.field(prefix + QStringLiteral("Conversation")).textOrEmpty();
        // A Null action leaves the box as it was.
        action = rs.field(prefix + QStringLiteral("Action")).toInt16();
    }
    box->setText(ConstructActionString(m_state.cache, m_state.prompts, conversation, action, destination));
}

void LinkRefresh::refresh(const ChosenLink& link, LinkPlace place, const QString& rowCode, const QString& strObjectID,
                          const QString& strConversation, qint16 iAction, qint16 iKeyType, bool bIsPrimary)
{
    redraw(After::Write, link, place, rowCode, strObjectID, strConversation, iAction, iKeyType, bIsPrimary);
}

void LinkRefresh::redraw(After after, const ChosenLink& link, LinkPlace place, const QString& rowCode, const QString& strObjectID,
                         const QString& strConversation, qint16 iAction, qint16 iKeyType, bool bIsPrimary)
{
    switch (place) {
    case LinkPlace::InterviewerAfterMessage: {
        m_state.cache.RequeryAllRecordsets();
        // The page's editors go on with the handler it shows, not the requery's first row.
        Recordset& ih = m_state.cache.rsInterviewHandler;
        ih.moveFirst();
        if (!ih.find(QStringLiteral("InterviewHandlerObjectID"), link.recordId))
            ih.moveFirst();
        showInBox(link, ih, QStringLiteral("InterviewHandlerObjectID"), QStringLiteral("AfterMessage"));
        return;
    }
    case LinkPlace::SubscriberExit:
        showObject({link.ownerId, TreeNodeType::Subscriber});
        return;
    case LinkPlace::DirectoryExit:
        showInBox(link, m_state.cache.rsNameLookupHandler, QStringLiteral("NameLookupHandlerObjectID"),
                  directoryExitPrefix(link.selector));
        return;
    case LinkPlace::Key:
    case LinkPlace::Greeting:
    case LinkPlace::AfterMessage:
        break;
    }

    const bool fromPane = m_popUpState.bLinkFromTab();
    const bool written = after == After::Write;
    // The object whose link was set, read before a rebuild's row change loads the root's page.
    const std::optional<PaneObject> shown = fromPane ? paneObject() : std::nullopt;
    OutlineGrid* grid = m_parts.grid;
    // The branch of the object's own row; a row of another object keeps its branch.
    if (written && fromPane && grid && m_parts.tree && grid->row() >= 0
        && (iKeyType == LinkObjectType::Subscriber || iKeyType == LinkObjectType::CallHandler)
        && (!shown || rowShows(grid->row(), *shown))) {
        m_parts.tree->RemoveChildren(static_cast<qint16>(grid->row()));
        m_parts.tree->ExpandRow(static_cast<qint16>(grid->row()));
    }
    updateRows(link, rowCode, strObjectID, strConversation, iAction, iKeyType, bIsPrimary);

    const bool treeInFront = !m_parts.window || !m_parts.window->GridViewInFront();
    const bool rebuild = (place == LinkPlace::Greeting && checked(m_parts.options.ShowAfterGreetingLinks))
                         || (place == LinkPlace::AfterMessage && checked(m_parts.options.ShowAfterMessageLinks));
    const bool rebuilt = written && treeInFront && rebuild && grid && m_parts.tree;
    if (rebuilt) {
        // The root the new tree makes current is not shown on the way: what follows shows one
        // object, once.
        const auto build = [&] {
            grid->setRowCount(0);
            m_parts.tree->AddNewNode(m_parts.tree->TreeRootObjectID(), m_parts.tree->TreeRootNodeType());
        };
        if (m_parts.selection)
            m_parts.selection->WithoutRowChanges(build);
        else
            build();
    }

    if (fromPane) {
        // After the rebuild, which leaves the shared recordsets where its rows were built.
        if (shown)
            reloadPaneObject(*shown, rebuilt);
        else
            reloadPane();
        if (written && m_parts.tree)
            m_parts.tree->RefreshAllRowText();
    } else {
        reloadCurrentRow();
    }
}

bool LinkRefresh::leadsToSubscriber(const LinkAsStored& link) const
{
    if (link.type != LinkObjectType::CallHandler || link.objectId.isEmpty())
        return false;
    const QString idColumn = QStringLiteral("CallHandlerObjectID");
    Recordset& ch = m_state.cache.rsCallHandler;
    const RecordsetSpot spot(ch, idColumn);
    ch.clearFilter();
    ch.moveFirst();
    if (!ch.find(idColumn, link.objectId))
        return false;
    return isFlagSet(ch.field(QStringLiteral("IsPrimary")));
}

void LinkRefresh::showStored(const ChosenLink& link, LinkPlace place, const QString& rowCode, const LinkAsStored& stored)
{
    // An empty destination would store Null: it is what a link without one shows.
    redraw(After::Refusal, link, place, rowCode, stored.objectId, stored.conversation, stored.action, stored.type,
           leadsToSubscriber(stored));
}
