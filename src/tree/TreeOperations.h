#pragma once

#include <QString>
#include <functional>

class QAction;

// What the call-flow tree offers the main window and the editors.
class TreeOperations {
public:
    virtual ~TreeOperations() = default;
    virtual void AddNewNode(const QString& strHandlerObjectID, qint16 iNodeType) = 0;
    virtual void ExpandRow(qint16 iRow) = 0;
    virtual void PopulateRowInfo(qint16 iRow, qint16 iAction, const QString& strConversationName) = 0;
    virtual void UpdateRowText(qint16 iRow) = 0;
    virtual void UpdateAllInstancesOfOBjectInTree(const QString& strObjectID) = 0;
    virtual void RefreshAllRowText() = 0;
    virtual void RemoveChildren(qint16 iRow) = 0;
    virtual bool bIsAncestor(const QString& strObjectID, qint16 iRow) = 0;
    // Whether a row of the tree shows the object (a link's row whose destination it is included).
    virtual bool ShowsObject(const QString& strObjectID) const = 0;
    // Empties the tree (no rows). Drawing is left alone: only an operation that builds rows turns
    // it off, and that operation turns it back on when it ends.
    virtual void ClearTree() = 0;

    // The object the tree is built from, with its node type: a rebuild starts there again.
    virtual QString TreeRootObjectID() const = 0;
    virtual qint16 TreeRootNodeType() const = 0;
    virtual void setTreeRoot(const QString& strObjectID, qint16 iNodeType) = 0;
    // True while "Expand All Nodes" opens row after row; the rows it makes current on the way
    // load nothing.
    virtual bool ExpandAllInProgress() const = 0;
};

// The object list of the grid view tab.
class ObjectListOperations {
public:
    virtual ~ObjectListOperations() = default;
    virtual void LoadGridView() = 0;
    // Chooses an entry of the object-type list, which loads the list like a user's choice does.
    virtual void ChooseObjectType(int index) = 0;
    // Starts reading the list of that kind now, beside whatever this thread does next, for the
    // loads of that kind that follow while its tables stay unchanged. The connection string is set.
    virtual void readListAhead(int index) = 0;
    // The rows read ahead are let go: the next load reads the list from the database.
    virtual void forgetListReadAhead() = 0;
    // With the list in front and an entry marked, shows that entry again, read again first, in
    // the pane, the references and the popup's state; false, showing nothing, otherwise. An
    // entry whose object another program deleted is unmarked, as one gone from the list.
    virtual bool showMarkedEntry() = 0;
    // Shows the marked entry when the pane shows another object (a tree built anew showed its
    // root meanwhile): the list come to the front and the pane are on one object.
    virtual void showMarkedEntryUnlessShown() = 0;
};

// The references panel beside the tree.
class ReferencesOperations {
public:
    virtual ~ReferencesOperations() = default;
    // Both reference grids down to their header row.
    virtual void ClearReferences() = 0;
    virtual void LoadReferencesInfo(const QString& strObjectID, qint16 iNodeType) = 0;
    // Loads asked for while `body` runs wait for the panel's first paint, the window on screen:
    // the last of them is done then, unless another load came first. The start-up shows its tree
    // without waiting for the opening greeting's references.
    virtual void DeferLoadsDuring(const std::function<void()>& body) = 0;
};

// What became of the tree built anew after another program deleted an object the window shows.
struct TreeBuiltAnew {
    enum class Outcome {
        Built,         // it starts from `root`
        CannotBeBuilt, // neither its root nor the opening greeting exists: it has no row
        LeftToCommand, // the same, and the menu command under way builds the tree from its root
                       // next, saying itself why it cannot
    };
    Outcome outcome = Outcome::CannotBeBuilt;
    QString root; // the name of the object it starts from
};

// Re-rooting from the tree's own row: what the action popup's "Set As New Tree Root" calls.
class TreeRootCommands {
public:
    virtual ~TreeRootCommands() = default;
    // Makes the call handler or subscriber of the current tree row the root of a new tree.
    virtual void PopUpSetAsTreeRoot_Click() = 0;
    // After another program deleted an object the window shows: the tree built anew from its
    // root, or from the opening greeting when the root is what was deleted, without showing any
    // of its rows: the caller shows what it shows. The list is left as it is.
    virtual void BuildTreeAnew() = 0;
    // After another program deleted the object the pane shows: what changed read again, the list
    // reloaded and the tree built anew as BuildTreeAnew builds it, then shown as a rebuild shows
    // it, so that the pane, the tree and the list show what exists. A tree that cannot be built is
    // left empty without a word, for the caller to explain.
    virtual TreeBuiltAnew ShowTreeAnew() = 0;
};

// The tree's row selection: what the editors call to show the current row again, or an object
// that no current row shows.
class TreeSelection {
public:
    virtual ~TreeSelection() = default;
    // Every caller passes the grid's current row as NewRow.
    virtual void ATTree_AfterRowColChange(int OldRow, int OldCol, int NewRow, int NewCol) = 0;
    // The row change run again for the tree's current row. A tree with no row (its root could not
    // be built) shows no object: the pane and the references are emptied.
    virtual void ShowCurrentRow() = 0;
    // Shows an object that the tree's current row need not show (an entry of the object list, the
    // object whose link the pane set): its page comes to the front and loads it, and the references
    // panel and the popup's state follow it, as the row change has them follow a row.
    virtual void ShowObject(const QString& strObjectID, qint16 iNodeType) = 0;
    // Runs body, which builds the tree anew, without the row change of the rows it makes current:
    // the caller then shows one object, once.
    virtual void WithoutRowChanges(const std::function<void()>& body) = 0;
};

// What the tree's parts need of the window that hosts them.
class TreeWindow {
public:
    virtual ~TreeWindow() = default;
    // "Tree View" to the front of TabTreeGrid.
    virtual void ShowTreeTab() = 0;
    virtual bool GridViewInFront() const = 0;
    // The hourglass while a handler works.
    virtual void setBusy(bool busy) = 0;
    // Before a menu command changes what the pane shows: the pane's box that has the focus is
    // checked as leaving it checks it, when it holds a change not checked yet, and left (the gate
    // the tab's change, the pane's load and closing pass too). False when the check refused what
    // the box holds (its message shown): the command then does nothing, and the pane stays on its
    // object. True when the check found the box's object deleted by another program: the tree
    // was built anew and the command goes on.
    virtual bool LeaveEditedField() = 0;
};

// The hourglass for a scope, taken down on every way out; a missing window shows nothing.
class TreeWindowBusy {
public:
    explicit TreeWindowBusy(TreeWindow* window)
        : m_window(window)
    {
        if (m_window)
            m_window->setBusy(true);
    }
    ~TreeWindowBusy()
    {
        if (m_window)
            m_window->setBusy(false);
    }
    TreeWindowBusy(const TreeWindowBusy&) = delete;
    TreeWindowBusy& operator=(const TreeWindowBusy&) = delete;

private:
    TreeWindow* m_window;
};

// The Options menu items whose check marks decide which links get rows; the window owns them.
struct TreeDisplayOptions {
    const QAction* ShowIgnoreKey = nullptr;
    const QAction* ShowNoLeafs = nullptr;
    const QAction* ShowAfterMessageLinks = nullptr;
    const QAction* ShowAfterGreetingLinks = nullptr;
};

// The menu items whose commands change what the tree shows as a whole; the window owns them.
struct TreeCommandItems {
    QAction* ShowIgnoreKey = nullptr;
    QAction* ShowNoLeafs = nullptr;
    QAction* ShowAfterMessageLinks = nullptr;
    QAction* ShowAfterGreetingLinks = nullptr;
    QAction* ExpandAllNodes = nullptr;
    QAction* CollapseNodes = nullptr;
    QAction* RefreshDatabase = nullptr;
    QAction* SearchForSubscriber = nullptr;
    QAction* CreateNewCallHandler = nullptr;
};
