/*
 * Fills the object list beside the call-flow tree with one of four kinds of object and links it to
 * the tree, the pane and the dialogs. Choosing a kind in the combo box runs LoadGridView, which
 * requeries the cached recordsets and binds either rows read ahead on another thread or the rows
 * of a fresh query. The entry the administrator made current is remembered in m_entry on each row
 * change and put back by id after each reload or sort, without being shown again. Showing an entry
 * always requeries first and checks that the object is still in the cache; when it is gone, the
 * list drops its mark and the tree is rebuilt if it shows that object. The collaborators come from
 * connectTo, and any of them may be null.
 */
#include "tree/ObjectListPage.h"

#include "data/SharedState.h"
#include "db/Query.h"
#include "db/RecordsetSpot.h"
#include "dialogs/DialogOperations.h"
#include "pane/PaneOperations.h"
#include "runtime/ErrorHandling.h"
#include "runtime/SlotGuard.h"
#include "tree/CacheFields.h"
#include "tree/TreeRowModel.h"
#include "widgets/BoundGrid.h"
#include "widgets/Named.h"
#include "widgets/Twips.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QScopedValueRollback>
#include <optional>

namespace {

const QString kParentObjectID = QStringLiteral("ParentObjectID");

} // namespace

// Gives the list for a combo-box index, in the order of its items. Any other index, -1 included,
// gives an empty query, which both LoadGridView and readListAhead take as nothing to read. Every
// list is ordered by alias.
QString ObjectListPage::listQuery(int listKind)
{
    switch (listKind) {
    case CallHandlers:
        return QStringLiteral("SELECT Alias, TextName as 'Display Name', DTMFAccessID as Extension, CallHandlerObjectID "
                              "FROM vw_CallHandler WHERE IsPrimary=0 ORDER BY Alias");
    case Subscribers:
        // Each subscriber is joined to its own call handler by CallHandlerObjectID, so a
        // subscriber with no matching handler row is not listed.
        return QStringLiteral(
            "SELECT vw_subscriber.Alias, vw_subscriber.DisplayName as 'Display Name', vw_callhandler.DTMFAccessID as Extension, "
            "vw_callhandler.alias as Junk, vw_subscriber.FirstName as 'First Name', vw_subscriber.LastName as 'Last Name', "
            "vw_subscriber.SubscriberObjectID, vw_callhandler.callHandlerObjectID FROM vw_Subscriber INNER JOIN vw_CallHandler "
            "ON vw_Subscriber.CallHandlerObjectID=vw_CallHandler.CallHandlerObjectID WHERE vw_Subscriber.SubscriberType IN (1,3) "
            "ORDER BY vw_Subscriber.Alias");
    case InterviewHandlers:
        return QStringLiteral("SELECT Alias, TextName as 'Display Name', DTMFAccessID as Extension, InterviewHandlerObjectID "
                              "FROM vw_InterviewHandler ORDER BY Alias");
    case DirectoryHandlers:
        return QStringLiteral("SELECT Alias, TextName as 'Display Name', DTMFAccessID as Extension, NameLookupHandlerObjectID "
                              "FROM vw_NameLookupHandler ORDER BY Alias");
    default:
        return QString();
    }
}

const ObjectListPage::Key* ObjectListPage::keyOf(int listKind)
{
    // Indexed by list kind, in the combo box's item order. idColumn counts the grid's columns, the
    // same numbering keepColumnsHidden uses, and both 4 and 8 are among the columns hidden there.
    static const Key keys[] = {
        {4, TreeNodeType::CallHandler},
        {8, TreeNodeType::Subscriber}, // the subscriber's own call handler
        {4, TreeNodeType::Interviewer},
        {4, TreeNodeType::DirectoryHandler},
    };
    // The bounds check turns the -1 of an empty combo box, or any unknown kind, into null, which
    // every caller takes as no list.
    return listKind >= 0 && listKind < int(std::size(keys)) ? &keys[listKind] : nullptr;
}

ObjectListPage::ObjectListPage(SharedState& state, QWidget* parent)
    : QWidget(parent),
      m_state(state)
{
    cmbShowObjectType = named(new QComboBox(this), "cmbShowObjectType");
    cmbShowObjectType->addItems({QStringLiteral("Call Handlers"), QStringLiteral("Subscribers"),
                                 QStringLiteral("Interview Handlers"), QStringLiteral("Directory Handlers")});
    // No kind is chosen at first, so nothing is queried until the administrator or
    // ChooseObjectType picks one.
    cmbShowObjectType->setCurrentIndex(-1);
    cmbShowObjectType->setAccessibleName(QStringLiteral("Object type"));
    Twips::place(cmbShowObjectType, 50, 660, 3315, 315);
    gridObjects = named(new BoundGrid(this), "gridObjects");
    gridObjects->setAccessibleName(QStringLiteral("Objects"));
    Twips::place(gridObjects, 50, 1140, 4875, 6375);
    gridObjects->keepColumnsHidden({0, 4, 7, 8});
    gridObjects->horizontalHeader()->setSectionsMovable(false);
    gridObjects->setRightClickKeepsCurrentRow(true);

    // Popup menus of the window that never show in its menu bar.
    GridHandlerPopUpMenu = named(new QMenu(this), "GridHandlerPopUpMenu");
    gridHandlerSetAsNewTreeRoot =
        named(GridHandlerPopUpMenu->addAction(QStringLiteral("Set as New Tree Root")), "gridHandlerSetAsNewTreeRoot");
    gridHandlerCreateNewHandler =
        named(GridHandlerPopUpMenu->addAction(QStringLiteral("Create a new call handler")), "gridHandlerCreateNewHandler");
    gridSubscriberPopUpMenu = named(new QMenu(this), "gridSubscriberPopUpMenu");
    gridSubscriberSetAsNewTreeRoot =
        named(gridSubscriberPopUpMenu->addAction(QStringLiteral("Set as New Tree Root")), "gridSubscriberSetAsNewTreeRoot");

    UserPrompts& prompts = m_state.prompts;
    connectGuarded(prompts, cmbShowObjectType, &QComboBox::currentIndexChanged, this, [this] { cmbShowObjectType_Click(); });
    connectGuarded(prompts, gridObjects->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& current, const QModelIndex&) {
                       // An invalid current index, as after setCurrentDataRow(-1) in
                       // showEntryReadAgain, changes nothing here. The cleared entry stays
                       // cleared, and showing is not re-entered.
                       if (!current.isValid())
                           return;
                       rememberEntry();
                       // The entry put back after a reload or a sort is shown already.
                       if (!m_puttingEntryBack)
                           gridObjects_RowColChange();
                   });
    // A user sort moves rows under the entry, and putEntryBack makes it current again by its id.
    connectGuarded(prompts, gridObjects, &BoundGrid::sortedByUser, this, [this] { putEntryBack(); });
    connectGuarded(prompts, gridObjects, &BoundGrid::gotFocus, this, [this] { gridObjects_GotFocus(); });
    connectGuarded(prompts, gridObjects, &BoundGrid::gridDblClick, this, [this] { gridObjects_DblClick(); });
    connectGuarded(prompts, gridObjects, &BoundGrid::gridMouseDown, this,
                   [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& pos) {
                       gridObjects_MouseDown(button, modifiers, pos);
                   });
    connectGuarded(prompts, gridHandlerSetAsNewTreeRoot, &QAction::triggered, this,
                   [this] { gridHandlerSetAsNewTreeRoot_Click(); });
    connectGuarded(prompts, gridSubscriberSetAsNewTreeRoot, &QAction::triggered, this,
                   [this] { gridSubscriberSetAsNewTreeRoot_Click(); });
    connectGuarded(prompts, gridHandlerCreateNewHandler, &QAction::triggered, this,
                   [this] { gridHandlerCreateNewHandler_Click(); });
}

// Stores the collaborators without owning them. Any may be null, and a later call replaces all
// six.
void ObjectListPage::connectTo(TreeOperations* tree, TreeSelection* selection, TreeWindow* window, DialogOperations* dialogs,
                               const PaneOperations* pane, TreeRootCommands* rootCommands)
{
    m_tree = tree;
    m_selection = selection;
    m_window = window;
    m_dialogs = dialogs;
    m_pane = pane;
    m_rootCommands = rootCommands;
}

ObjectListPage::~ObjectListPage() = default;

void ObjectListPage::readListAhead(int index)
{
    readListAhead(index, QueryReadAhead::onThreadOfItsOwn);
}

// Starts reading a kind's list before it is asked for. The previous read-ahead is dropped first,
// so at most one is kept. An index with no query leaves none; m_readAheadKind then keeps its old
// value, but LoadGridView never consults it while m_readAhead is null.
void ObjectListPage::readListAhead(int index, QueryReadAhead::Launch launch)
{
    const QString query = listQuery(index);
    m_readAhead.reset();
    if (query.isEmpty())
        return;
    m_readAhead = std::make_unique<QueryReadAhead>(m_state.connections, m_state.ConnectionString, query, launch);
    m_readAheadKind = index;
}

void ObjectListPage::ChooseObjectType(int index)
{
    cmbShowObjectType->setCurrentIndex(index);
}

void ObjectListPage::cmbShowObjectType_Click()
{
    // Another kind's list starts without an entry.
    m_entry = {};
    LoadGridView();
}

void ObjectListPage::LoadGridView()
{
    m_state.cache.RequeryAllRecordsets();
    // Drawing stays off until putEntryBack has restored the current row, so the list is not
    // painted without it in between.
    gridObjects->setUpdatesEnabled(false);
    // Error 3704 (a closed result) is what every step after a failed query would report.
    const StepErrors errors = StepErrors(QStringLiteral("Error in LoadGridView:")).except(ErrorNumber::ObjectClosed);
    const QString query = listQuery(cmbShowObjectType->currentIndex());
    // The rows are read whole and the connection let go at once; a query that fails leaves
    // the list empty.
    std::optional<QueryResult> result;
    std::optional<TextTable> readAhead;
    if (!query.isEmpty())
        runStep(m_state.prompts, errors, [&] {
            auto connection = m_state.connections.open(m_state.ConnectionString);
            // Rows read ahead are used only when they belong to the kind chosen now and
            // cachedRowsIfCurrent still returns them for this connection. Otherwise the stale
            // reader is discarded and the query runs here.
            if (m_readAhead && m_readAheadKind == cmbShowObjectType->currentIndex())
                readAhead = m_readAhead->cachedRowsIfCurrent(connection->db());
            if (!readAhead) {
                m_readAhead.reset(); // out of date, or of another kind
                result = runQuery(connection->db(), query);
            }
        });
    // Runs even after a failed read: with neither result the grid is emptied, so it never keeps
    // the previous kind's rows.
    runStep(m_state.prompts, errors, [&] {
        if (readAhead)
            gridObjects->rows().bind(std::move(*readAhead));
        else if (result)
            gridObjects->rows().bind(result->columns, std::move(result->rows));
        else
            gridObjects->rows().clearRows();
    });
    // After a kind change m_entry was cleared, so nothing is put back. After a reload of the same
    // kind, the entry is found again by its id.
    putEntryBack();
    gridObjects->setUpdatesEnabled(true);
    gridObjects->viewport()->update();
}

QString ObjectListPage::currentId(int idColumn) const
{
    const int row = gridObjects->currentDataRow();
    // With no current row the id is empty, which startTreeAt treats as nothing to act on.
    return row < 0 ? QString() : gridObjects->rows().cell(row, idColumn).textOrEmpty();
}

int ObjectListPage::rowOf(int idColumn, const QString& id) const
{
    // Scans linearly and returns the first match, compared without case. Returns -1 when no row
    // holds the id.
    const BoundGridModel& rows = gridObjects->rows();
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.cell(r, idColumn).textOrEmpty().compare(id, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

void ObjectListPage::rememberEntry()
{
    const int kind = cmbShowObjectType->currentIndex();
    // Remembered only while a kind is chosen. With no current row the id is empty, and
    // putEntryBack then ignores it.
    if (const Key* key = keyOf(kind))
        m_entry = {kind, currentId(key->idColumn)};
}

void ObjectListPage::putEntryBack()
{
    // A reload or a sort keeps the entry the administrator made current; it is not shown again,
    // as a reload often comes in the middle of an edit of that very object.
    const int kind = cmbShowObjectType->currentIndex();
    const Key* key = keyOf(kind);
    // Returns early when the list is of another kind than the entry, for example Subscribers (1)
    // listed after an entry of Call Handlers (0) was remembered, or when no entry was made.
    if (!key || kind != m_entry.kind || m_entry.id.isEmpty())
        return;
    const int row = rowOf(key->idColumn, m_entry.id);
    if (row < 0)
        return;
    // The flag holds only for this call and is restored on return. The row-change handler
    // therefore remembers the row but does not show it.
    const QScopedValueRollback puttingBack(m_puttingEntryBack, true);
    gridObjects->setCurrentDataRow(row);
}

void ObjectListPage::gridObjects_RowColChange()
{
    showEntryOrTreeRow();
}

ObjectListPage::EntryShown ObjectListPage::showEntryReadAgain()
{
    const int kind = cmbShowObjectType->currentIndex();
    const Key* key = keyOf(kind);
    if (!key || gridObjects->currentDataRow() < 0)
        return EntryShown::Nothing;
    TreeWindowBusy busy(m_window);
    // As the tree's row change reads the row it shows: what changed meanwhile shows too.
    m_state.cache.RequeryAllRecordsets();
    const QString id = currentId(key->idColumn);
    if (!entryInCache(kind, id)) {
        // Still listed until the list is read again, but there is nothing to show: the list
        // marks no entry, so a click on any entry shows it.
        m_entry = {};
        // With an invalid index the row-change handler returns at once, so this does not re-enter
        // the method.
        gridObjects->setCurrentDataRow(-1);
        // Nothing may go on showing it: a redraw of its rows would find nothing to describe.
        if (m_tree && m_rootCommands && m_tree->ShowsObject(id))
            m_rootCommands->BuildTreeAnew();
        return EntryShown::Gone;
    }
    // For the subscriber list the id is the subscriber's call handler, shown with the Subscriber
    // node type.
    if (m_selection)
        m_selection->ShowObject(id, key->nodeType);
    return EntryShown::Entry;
}

void ObjectListPage::showEntryOrTreeRow()
{
    // Only a vanished entry makes the pane fall back to the tree's current row. Nothing and Entry
    // need no further call.
    if (showEntryReadAgain() == EntryShown::Gone && m_selection)
        m_selection->ShowCurrentRow();
}

bool ObjectListPage::showMarkedEntry()
{
    // Acts only while the grid view is in front. Gives false when the entry has vanished or there
    // is none.
    if (!m_window || !m_window->GridViewInFront())
        return false;
    return showEntryReadAgain() == EntryShown::Entry;
}

void ObjectListPage::showMarkedEntryUnlessShown()
{
    // Skips the requery and the redraw when the pane already shows the marked object.
    if (!paneShowsMarkedEntry())
        showEntryOrTreeRow();
}

bool ObjectListPage::paneShowsMarkedEntry() const
{
    const Key* key = keyOf(cmbShowObjectType->currentIndex());
    QString shown;
    qint16 type = -1;
    // With no chosen kind, no pane, or a pane showing nothing, the entry counts as not shown.
    if (!key || !m_pane || !m_pane->ShownObject(shown, type))
        return false;
    // Both the node type and the id, compared without case, must match.
    return type == key->nodeType && shown.compare(currentId(key->idColumn), Qt::CaseInsensitive) == 0;
}

bool ObjectListPage::entryInCache(int listKind, const QString& id)
{
    // The column `read` of the row whose key holds the id; none when no row does.
    const auto lookUp = [](Recordset& rs, const QString& keyColumn, const Variant& key,
                           const QString& read) -> std::optional<Variant> {
        // The recordset's spot is saved before anything moves it. The filter is cleared so that an
        // object hidden by a pane's filter is still found.
        const RecordsetSpot back(rs, keyColumn);
        rs.clearFilter();
        rs.moveFirst();
        if (!rs.find(keyColumn, key))
            return std::nullopt;
        return rs.field(read);
    };
    RecordsetCache& cache = m_state.cache;
    const QString& handlerKey = CacheFields::CallHandlerObjectID;
    switch (listKind) {
    case CallHandlers:
        return lookUp(cache.rsCallHandler, handlerKey, id, handlerKey).has_value();
    case Subscribers: {
        // The subscriber's own handler, and the subscriber it stands for.
        const QString subscriberKey = QStringLiteral("SubscriberObjectID");
        // The list's id is the subscriber's call handler. Its RecipientObjectID must be non-Null
        // and name a row of rsSubscriber, so a handler whose subscriber is gone counts as missing.
        const std::optional<Variant> recipient = lookUp(cache.rsCallHandler, handlerKey, id, QStringLiteral("RecipientObjectID"));
        return recipient && !recipient->isNull() && lookUp(cache.rsSubscriber, subscriberKey, *recipient, subscriberKey);
    }
    case InterviewHandlers: {
        const QString key = QStringLiteral("InterviewHandlerObjectID");
        return lookUp(cache.rsInterviewHandler, key, id, key).has_value();
    }
    case DirectoryHandlers: {
        const QString key = QStringLiteral("NameLookupHandlerObjectID");
        return lookUp(cache.rsNameLookupHandler, key, id, key).has_value();
    }
    default:
        return false;
    }
}

void ObjectListPage::gridObjects_GotFocus()
{
    // A click that gave the focus goes on to show the entry it chose: the marked one is shown
    // first only where the pane shows another object.
    if (gridObjects->currentDataRow() >= 0)
        showMarkedEntryUnlessShown();
}

void ObjectListPage::startTreeAt(int idColumn, qint16 nodeType)
{
    // The command acts on the current entry; with none there is nothing to start from, and the
    // tree stays as it is.
    const QString id = currentId(idColumn);
    if (id.isEmpty() || !m_tree)
        return;
    // The tree is cleared first, so the chosen object becomes row 0 of an empty tree.
    m_tree->ClearTree();
    m_tree->AddNewNode(id, nodeType); // leaves row 0 current
    if (m_window)
        m_window->ShowTreeTab();
}

void ObjectListPage::gridObjects_DblClick()
{
    // Only call handlers and subscribers open as tree roots. A double click on an interview or
    // directory handler does nothing.
    switch (cmbShowObjectType->currentIndex()) {
    case Subscribers:
        startTreeAt(keyOf(Subscribers)->idColumn, TreeNodeType::Subscriber);
        break;
    case CallHandlers:
        startTreeAt(keyOf(CallHandlers)->idColumn, TreeNodeType::CallHandler);
        break;
    default:
        break;
    }
}

void ObjectListPage::gridObjects_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, const QPoint& globalPos)
{
    if (Button != Qt::RightButton)
        return;
    // Only the call-handler and subscriber lists have a popup menu. A right click on any other
    // list shows nothing.
    switch (cmbShowObjectType->currentIndex()) {
    case CallHandlers:
        GridHandlerPopUpMenu->popup(globalPos);
        break;
    case Subscribers:
        gridSubscriberPopUpMenu->popup(globalPos);
        break;
    default:
        break;
    }
}

void ObjectListPage::gridHandlerSetAsNewTreeRoot_Click()
{
    // Requeried first, so the new tree is built from freshly read recordsets.
    m_state.cache.RequeryAllRecordsets();
    startTreeAt(keyOf(CallHandlers)->idColumn, TreeNodeType::CallHandler);
}

void ObjectListPage::gridSubscriberSetAsNewTreeRoot_Click()
{
    m_state.cache.RequeryAllRecordsets();
    startTreeAt(keyOf(Subscribers)->idColumn, TreeNodeType::Subscriber);
}

void ObjectListPage::gridHandlerCreateNewHandler_Click()
{
    if (!m_dialogs)
        return;
    // Each step runs under runStep, so a failing step shows its message and the later steps still
    // run. Only a cancelled dialog, or a remembered handler that cannot be found, ends the method
    // early.
    const StepErrors errors(QStringLiteral("Error in LinkCreateNewCallHandler_click: "));
    auto step = [&](auto&& body) { return runStep(m_state.prompts, errors, body); };
    RecordsetCache& cache = m_state.cache;
    Recordset& ch = cache.rsCallHandler;

    // The handler the pane or the tree stood on last is put back after the dialog.
    QString remembered;
    step([&] { remembered = ch.field(CacheFields::CallHandlerObjectID).toText(); });
    step([&] { cache.RequeryAllRecordsets(); });
    DialogOperations::GetCallHandlerResult dialog;
    step([&] { dialog = m_dialogs->frmMakeNewCallHandler(DialogOperations::GetCallHandlerTab::CreateNewHandler); });
    if (dialog.bCancel)
        return;
    const QString newId = dialog.strObjectID;
    step([&] { cache.RequeryAllRecordsets(); });
    step([&] { LoadGridView(); });

    // Every filter is dropped so the find scans all handlers. The three child recordsets are then
    // filtered again to the remembered handler, the one rsCallHandler stood on before the dialog.
    step([&] {
        cache.rsMenuentry.clearFilter();
        cache.rsContactRule.clearFilter();
        cache.rsMessagingRule.clearFilter();
        ch.clearFilter();
    });
    bool found = false;
    step([&] {
        ch.moveFirst();
        found = ch.find(CacheFields::CallHandlerObjectID, remembered);
    });
    if (!found) {
        m_state.prompts.msgBox(QStringLiteral("Error in LinkcreateNewCallHandler - could not find new handler with object id=")
                               + remembered);
        return;
    }
    step([&] {
        cache.rsMenuentry.setFilter(kParentObjectID, remembered);
        cache.rsContactRule.setFilter(kParentObjectID, remembered);
        cache.rsMessagingRule.setFilter(kParentObjectID, remembered);
    });

    const int row = rowOf(keyOf(CallHandlers)->idColumn, newId);
    // A new handler missing from the reloaded list is not selected. When it is already the current
    // row, gridObjects_RowColChange is called directly instead of depending on a row change.
    if (row >= 0) {
        // Made current, it is shown in the pane and the references; the entry the reload put back
        // may be that handler already, and is then shown again.
        if (row == gridObjects->currentDataRow())
            step([&] { gridObjects_RowColChange(); });
        else
            step([&] { gridObjects->setCurrentDataRow(row); });
    }
    step([&] {
        const int row = gridObjects->currentDataRow();
        if (row < 0)
            return;
        // Column 0 is hidden, so column 1 is scrolled into view and made current, and the keyboard
        // focus lands on the entry.
        const QModelIndex first = gridObjects->rows().index(row, 1);
        gridObjects->scrollTo(first);
        gridObjects->setFocus(Qt::OtherFocusReason);
        gridObjects->setCurrentIndex(first);
    });
}
