#pragma once

#include "runtime/ErrorHandling.h"
#include "runtime/Variant.h"

#include <QString>
#include <functional>

class ObjectListOperations;
class PaneOperations;
class Recordset;
class SharedState;
class TreeOperations;
class TreeRootCommands;

// The objects the profile editors change: the one each pane page shows, found by its id in its
// cached recordset whatever the tree, the lookups or the object list left current there.
class ProfileObjects {
public:
    // A subscriber is edited through its own call handler.
    enum class Kind { CallHandler, Subscriber, Interviewer, DirectoryHandler };

    ProfileObjects(SharedState& state, PaneOperations& pane);
    // Any may be missing; its redraw is then left out.
    void connectTo(TreeOperations* tree, ObjectListOperations* objectList, TreeRootCommands* rootCommands);

    SharedState& state() { return m_state; }
    PaneOperations& pane() { return m_pane; }

    // The id of the object the kind's page shows; empty while it shows none or a load runs, when
    // nothing may be written.
    QString editedId(Kind kind) const;
    Recordset& recordset(Kind kind) const;
    // The object type the kind's rows are, and name them by (a subscriber: its own call handler).
    static qint16 objectType(Kind kind);
    // The change log's table name of the kind, its base table.
    static QString tableName(Kind kind);
    // Makes the object the current row of its recordset; raises "no current record" when it is
    // gone.
    void positionOn(Kind kind, const QString& id) const;
    // What became of an editor's step for its object: done; refused, its message shown; or
    // refused because another program deleted the object, which one message says (naming it and
    // the object the tree now starts from), the tree built anew to show what exists.
    enum class Outcome { Done, Refused, Gone };
    // Runs one step of an editor's write for the object. A failure shows the step's message,
    // unless the database no longer holds the object: nothing typed for it has anywhere to go.
    Outcome attempt(Kind kind, const QString& id, const StepErrors& errors, const std::function<void()>& step) const;
    // Sets columns of the object's row and updates it, as such a step. A failure leaves the row
    // as the database holds it.
    Outcome write(Kind kind, const QString& id, const StepErrors& errors, const std::function<void()>& set) const;
    // Puts the column's stored value into its box (`put`) and marks it shown in the same step:
    // the next write of the column is checked against what the box shows now. Raises "no current
    // record" when the object is gone.
    void showStored(Kind kind, const QString& id, const QString& column,
                    const std::function<void(const Variant& stored)>& put) const;
    // A box that agrees with the column's stored value (typed into agreement with what another
    // program stored, or shown again after a refusal) is marked as showing that value, without
    // setting anything: the next write of the column is checked against it. `agrees`, when given,
    // tells from the stored value whether the box does. Never fails.
    void markStoredAsShown(Kind kind, const QString& id, const QString& column,
                           const std::function<bool(const Variant& stored)>& agrees = {}) const;
    // A box shows the value a write stored in the column, whether or not the object's rows could
    // be read again since: the next write of the column is checked against it. Never fails.
    void markWrittenAsShown(Kind kind, const QString& id, const QString& column, const Variant& written) const;
    // One change line: "UPDATE", the kind's table, the object's alias, no parent, the column and
    // the value. The alias is read from the object's row as held, by its id, wherever the
    // recordset stands: log before anything reads the rows again, and give the value the write
    // stored.
    void log(Kind kind, const QString& id, const QString& column, const Variant& value) const;
    // Redraws the tree rows that show the object and, when asked, the object list; the object is
    // the current row of its recordset again afterwards. Nothing while the window closes.
    void redraw(Kind kind, const QString& id, bool objectList) const;
    // The window is closing while its edit is checked: a refused step has only to say so, since
    // nothing is shown again on a screen that is going away.
    bool windowClosing() const;

private:
    // After a step failed: when the database no longer holds the object (another program deleted
    // it), the tree is built anew and shows an object that exists, and the user is told (unless
    // the menu command under way builds the tree itself and tells why it cannot); true then.
    // False when the object is there, or the database cannot tell now.
    bool showWhatExistsIfGone(Kind kind, const QString& id, const QString& name) const;
    // A column of the object's row as held, wherever the recordset stands; Null when the rows do
    // not hold the object.
    Variant heldValue(Kind kind, const QString& id, const QString& column) const;
    QString heldName(Kind kind, const QString& id) const;

    SharedState& m_state;
    PaneOperations& m_pane;
    TreeOperations* m_tree = nullptr;
    ObjectListOperations* m_objectList = nullptr;
    TreeRootCommands* m_rootCommands = nullptr;
};
