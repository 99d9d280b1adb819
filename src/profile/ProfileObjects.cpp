#include "profile/ProfileObjects.h"

#include "data/ChangeLog.h"
#include "data/LinkKinds.h"
#include "data/SharedState.h"
#include "db/ComparisonKey.h"
#include "db/Connection.h"
#include "db/RecordsetWriter.h"
#include "db/RowUpdate.h"
#include "pane/PaneOperations.h"
#include "tree/TreeOperations.h"
#include "widgets/FieldValidation.h"

namespace {

QString keyColumn(ProfileObjects::Kind kind)
{
    return QString::fromLatin1(objectTableOf(ProfileObjects::objectType(kind)).keyColumn);
}

} // namespace

ProfileObjects::ProfileObjects(SharedState& state, PaneOperations& pane)
    : m_state(state),
      m_pane(pane)
{
}

void ProfileObjects::connectTo(TreeOperations* tree, ObjectListOperations* objectList, TreeRootCommands* rootCommands)
{
    m_tree = tree;
    m_objectList = objectList;
    m_rootCommands = rootCommands;
}

QString ProfileObjects::editedId(Kind kind) const
{
    if (m_pane.LoadInProgress())
        return QString();
    switch (kind) {
    case Kind::CallHandler:
        return m_pane.ShownCallHandlerID(EditorPage::CallHandler);
    case Kind::Subscriber:
        return m_pane.ShownCallHandlerID(EditorPage::Subscriber);
    case Kind::Interviewer:
        return m_pane.ShownInterviewHandlerID();
    case Kind::DirectoryHandler:
        return m_pane.ShownDirectoryHandlerID();
    }
    return QString();
}

Recordset& ProfileObjects::recordset(Kind kind) const
{
    switch (kind) {
    case Kind::Interviewer:
        return m_state.cache.rsInterviewHandler;
    case Kind::DirectoryHandler:
        return m_state.cache.rsNameLookupHandler;
    default:
        return m_state.cache.rsCallHandler;
    }
}

qint16 ProfileObjects::objectType(Kind kind)
{
    switch (kind) {
    case Kind::Interviewer:
        return LinkObjectType::Interviewer;
    case Kind::DirectoryHandler:
        return LinkObjectType::DirectoryHandler;
    default:
        return LinkObjectType::CallHandler;
    }
}

QString ProfileObjects::tableName(Kind kind)
{
    return QString::fromLatin1(objectTableOf(objectType(kind)).table);
}

void ProfileObjects::positionOn(Kind kind, const QString& id) const
{
    recordset(kind).moveToKey(keyColumn(kind), id);
}

ProfileObjects::Outcome ProfileObjects::attempt(Kind kind, const QString& id, const StepErrors& errors,
                                                const std::function<void()>& step) const
{
    // Named as the page showed it: once the object is found gone, the rows read again no longer
    // hold it.
    QString name = m_pane.ShownObjectName();
    if (name.isEmpty())
        name = heldName(kind, id);
    try {
        step();
        return Outcome::Done;
    } catch (const RuntimeError& e) {
        if (showWhatExistsIfGone(kind, id, name))
            return Outcome::Gone;
        errors.report(&m_state.prompts, e);
        return Outcome::Refused;
    }
}

ProfileObjects::Outcome ProfileObjects::write(Kind kind, const QString& id, const StepErrors& errors,
                                              const std::function<void()>& set) const
{
    Recordset& rs = recordset(kind);
    return attempt(kind, id, errors, [&] {
        positionOn(kind, id);
        updateRow(rs, set);
    });
}

void ProfileObjects::showStored(Kind kind, const QString& id, const QString& column,
                                const std::function<void(const Variant& stored)>& put) const
{
    positionOn(kind, id);
    Recordset& rs = recordset(kind);
    rs.showStored({column}, [&] { put(rs.field(column)); });
}

void ProfileObjects::markStoredAsShown(Kind kind, const QString& id, const QString& column,
                                       const std::function<bool(const Variant& stored)>& agrees) const
{
    runStepSilently([&] {
        positionOn(kind, id);
        Recordset& rs = recordset(kind);
        if (!agrees || agrees(rs.field(column)))
            rs.markShown({column});
    });
}

void ProfileObjects::markWrittenAsShown(Kind kind, const QString& id, const QString& column, const Variant& written) const
{
    runStepSilently([&] { recordset(kind).markShownAs(Variant(id), column, written); });
}

Variant ProfileObjects::heldValue(Kind kind, const QString& id, const QString& column) const
{
    Variant value;
    runStepSilently([&] {
        Recordset& rs = recordset(kind);
        const int key = rs.columnNumber(keyColumn(kind));
        const int read = rs.columnNumber(column);
        const std::optional<QByteArray> wanted = Recordset::keyOf(Variant(id));
        if (key < 0 || read < 0 || !wanted)
            return;
        const std::vector<int> rows = rs.rowsWithKey(key, ComparisonKey::view(*wanted));
        if (!rows.empty())
            value = rs.valueAt(rows.front(), read);
    });
    return value;
}

QString ProfileObjects::heldName(Kind kind, const QString& id) const
{
    // A subscriber's own call handler carries the subscriber's name.
    return heldValue(kind, id, QStringLiteral("TextName")).textOrEmpty();
}

void ProfileObjects::log(Kind kind, const QString& id, const QString& column, const Variant& value) const
{
    // The change happened: it is written even when the rows no longer hold the object.
    const Variant alias = heldValue(kind, id, QStringLiteral("Alias"));
    runStepSilently([&] {
        m_state.changeLog.LogChange(QStringLiteral("UPDATE"), tableName(kind), alias, std::nullopt, std::nullopt, column, value);
    });
}

void ProfileObjects::redraw(Kind kind, const QString& id, bool objectList) const
{
    // Nothing is read again for a screen that is going away.
    if (windowClosing())
        return;
    // The rows are those of the edited object, not of the tree's current row: an object picked
    // from the object list is not the tree's. The redraw puts the shared rows back where it found
    // them, but the list's reload reads them again, which loses the object's row when another
    // program changed its order or deleted it: the object is made current again after each step.
    if (m_tree)
        runStepSilently([&] { m_tree->UpdateAllInstancesOfOBjectInTree(id); });
    runStepSilently([&] { positionOn(kind, id); });
    if (objectList && m_objectList) {
        runStepSilently([&] { m_objectList->LoadGridView(); });
        runStepSilently([&] { positionOn(kind, id); });
    }
}

bool ProfileObjects::showWhatExistsIfGone(Kind kind, const QString& id, const QString& name) const
{
    // The database's own table, not the rows held: a requery that failed keeps the object there.
    // A subscriber is edited through its own call handler, whose id the editors hold.
    const std::shared_ptr<Connection> connection = recordset(kind).activeConnection();
    bool gone = false;
    if (connection)
        runStepSilently([&] { gone = !rowExists(connection->db(), tableName(kind), keyColumn(kind), id); });
    if (!gone)
        return false;
    QString message = (name.isEmpty() ? QStringLiteral("The object shown") : QStringLiteral("\"%1\"").arg(name))
                      + QStringLiteral(" has been deleted by another program, so nothing was written for it.");
    if (!windowClosing() && m_rootCommands) {
        TreeBuiltAnew tree;
        runStepSilently([&] { tree = m_rootCommands->ShowTreeAnew(); });
        switch (tree.outcome) {
        case TreeBuiltAnew::Outcome::Built:
            message += QStringLiteral(" The tree now starts from \"%1\".").arg(tree.root);
            break;
        case TreeBuiltAnew::Outcome::CannotBeBuilt:
            message += QStringLiteral(" The tree cannot be built because the object it starts from was deleted; choose File > "
                                      "Load new tree starting with... to go on.");
            break;
        case TreeBuiltAnew::Outcome::LeftToCommand:
            return true;
        }
    }
    m_state.prompts.msgBox(message);
    return true;
}

bool ProfileObjects::windowClosing() const
{
    return m_pane.fieldValidation().windowClosing();
}
