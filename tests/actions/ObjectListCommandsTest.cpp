#include "actions/ActionEditing.h"
#include "actions/ActionsFixture.h"
#include "actions/LinkPopUpMenu.h"
#include "db/Connection.h"
#include "db/Sqlite.h"
#include "dialogs/HandlerCreation.h"
#include "fakes/ScriptedDialogs.h"
#include "fixtures/PaneFixture.h"
#include "tree/ObjectListPage.h"
#include "tree/TreeRowModel.h"
#include "widgets/BoundGrid.h"
#include "widgets/OutlineGrid.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>
#include <sqlite3.h>

namespace {

// Commands started from the page of an object picked in the "Grid View" list, while the tree's
// current row shows another object: the pane goes on showing the picked object.
class ObjectListCommandsTest : public ::testing::Test, public PaneFixture {
protected:
    enum Kind { CallHandlers, Subscribers, InterviewHandlers, DirectoryHandlers };

    void SetUp() override
    {
        f.dialogs = &dialogs;
        start();
        // The creations give new questions a silent recording of their own.
        f.installEmptyWav();
        activate();
        list = control<BoundGrid>("gridObjects");
    }

    // The entry with that alias made current in the list of its kind, as a click does.
    void pick(Kind kind, const QString& alias) { ASSERT_TRUE(f.pickFromObjectList(kind, alias)) << alias.toStdString(); }
    int listRow(const QString& alias) const
    {
        for (int r = 0; r < list->rows().rowCount(); ++r)
            if (list->rows().cell(r, 1).textOrEmpty() == alias)
                return r;
        return -1;
    }
    QString listEntry() const
    {
        const int r = list->currentDataRow();
        return r < 0 ? "(none)" : list->rows().cell(r, 1).textOrEmpty();
    }
    QString nameShown() const { return f.window->findChild<QLabel*>("lblCurrentObjectDisplayName")->text(); }
    // A button of the page pressed; the popup it opens is closed again, as the item it offers is
    // triggered by the test.
    void press(const char* button, const char* popup)
    {
        control<QPushButton>(button)->click();
        control<QMenu>(popup)->hide();
    }
    QString displayName(Kind kind, const QString& alias) const
    {
        static const char* const sql[] = {
            "SELECT TextName FROM CallHandler WHERE Alias = ?",
            "SELECT DisplayName FROM Subscriber WHERE Alias = ?",
            "SELECT TextName FROM InterviewHandler WHERE Alias = ?",
            "SELECT TextName FROM NameLookupHandler WHERE Alias = ?",
        };
        return f.site.scalar(sql[kind], {alias}).toText();
    }

    ScriptedDialogs dialogs;
    BoundGrid* list = nullptr;
};

TEST_F(ObjectListCommandsTest, EveryCommandFromAListedObjectsPageLeavesThePaneOnThatObjectWithoutAMessage)
{
    const QString salesId = handlerId("salesch");
    const QString amoreno = ownHandlerOf("amoreno");
    const QString feedback = idOf("InterviewHandler", "InterviewHandlerObjectID", "customerfeedback");
    const QString directory = idOf("NameLookupHandler", "NameLookupHandlerObjectID", "companydirectory");
    const char* linkMenu = "LinkPopUpMenu";
    struct Case {
        Kind kind;
        const char* alias;
        const char* aliasBox;
        const char* button;
        const char* popup;
        const char* command;
        std::function<void()> script;
        int lines; // change-log lines the command writes
    };
    const Case cases[] = {
        {Subscribers, "bcarter", "txtSubscriberProfileAlias", "cmdSubscriberMessagesChangeAfterMessageAction", linkMenu,
         "LinkCallHandler", [&] { dialogs.pickCallHandler(salesId); }, 4},
        {Subscribers, "bcarter", "txtSubscriberProfileAlias", "cmdSubscriberGreetingChangeAfterGreetingAction_0", linkMenu,
         "LinkSubscriber", [&] { dialogs.pickSubscriber(amoreno); }, 4},
        {Subscribers, "bcarter", "txtSubscriberProfileAlias", "cmdSubscriberConversationExitAction", linkMenu,
         "LinkDirectoryHandler", [&] { dialogs.pickDirectoryHandler(directory); }, 4},
        {CallHandlers, "salesch", "txtHandlerProfileAlias", "cmdHandlerSetAfterMessageAction", linkMenu, "LinkDirectoryHandler",
         [&] { dialogs.pickDirectoryHandler(directory); }, 4},
        {CallHandlers, "salesch", "txtHandlerProfileAlias", "cmbHandlerGreetingChangeAfterGreetingAction_1", linkMenu,
         "LinkTakeMessage", nullptr, 4},
        {CallHandlers, "salesch", "txtHandlerProfileAlias", "cmdHandlerSetAfterMessageAction", linkMenu, "LinkSubscriber",
         [&] { dialogs.pickSubscriber(amoreno); }, 4},
        {CallHandlers, "salesch", "txtHandlerProfileAlias", "cmdHandlerChangeOwner", "TabsSetOwnerHandlerPopupMenu",
         "TabsSetOwnerHandlerSubscriber", [&] { dialogs.pickSubscriber(amoreno); }, 2},
        {InterviewHandlers, "customerfeedback", "txtInterviewerAlias", "cmdInterviewerProfileChangeAfterMessageAction", linkMenu,
         "LinkCallHandler", [&] { dialogs.pickCallHandler(salesId); }, 4},
        {InterviewHandlers, "customerfeedback", "txtInterviewerAlias", "cmdInterviewerProfileSetRecipient",
         "TabsSetRecipientInterviewerPopupMenu", "TabsSetRecipientInterviewerSubscriber", [&] { dialogs.pickSubscriber(amoreno); },
         2},
        {DirectoryHandlers, "companydirectory", "txtDirectoryHandlerAlias", "cmdDirectoryHandlerSetExit", linkMenu,
         "LinkCallHandler", [&] { dialogs.pickCallHandler(salesId); }, 4},
        {DirectoryHandlers, "companydirectory", "txtDirectoryHandlerAlias", "cmdDirectoryHandlerSetZeroExit", linkMenu,
         "LinkInterviewer", [&] { dialogs.pickInterviewer(feedback); }, 4},
    };
    // The tree stands on the opening greeting, which none of the cases shows.
    ASSERT_EQ(f.treeGrid().row(), 0);
    const QString treeObject = f.treeGrid().cellText(0, TreeColumn::ObjectID);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.alias) + " " + c.button + " " + c.command);
        pick(c.kind, c.alias);
        ASSERT_EQ(nameShown(), displayName(c.kind, c.alias));
        press(c.button, c.popup);
        if (c.script)
            c.script();
        const int linesBefore = updateLines().size();
        f.control<QAction>(c.command)->trigger();
        EXPECT_EQ(updateLines().size(), linesBefore + c.lines);
        EXPECT_EQ(nameShown(), displayName(c.kind, c.alias));
        EXPECT_EQ(shown(c.aliasBox), c.alias);
        EXPECT_EQ(listEntry(), c.alias);
        EXPECT_EQ(f.treeGrid().cellText(f.treeGrid().row(), TreeColumn::ObjectID), treeObject);
        EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
        f.prompts.messages.clear();
    }
}

TEST_F(ObjectListCommandsTest, TheListKeepsItsEntryThroughAReloadAndASortWithoutShowingItAgain)
{
    pick(Subscribers, "bcarter");
    const QString benHandler = ownHandlerOf("bcarter");
    ASSERT_EQ(pane->ShownCallHandlerID(EditorPage::Subscriber), benHandler);
    // What the pane shows is not loaded again: a box changed since stays as it is.
    control<QLineEdit>("txtSubscriberProfileSwitch")->setText("marked");

    f.program->objectList().LoadGridView();
    EXPECT_EQ(listEntry(), "bcarter");
    list->horizontalHeader()->sectionClicked(2); // by display name
    EXPECT_EQ(listEntry(), "bcarter");
    EXPECT_EQ(shown("txtSubscriberProfileSwitch"), "marked");

    // A fixed action then reloads the pane with the entry the list keeps.
    press("cmdSubscriberMessagesChangeAfterMessageAction", "LinkPopUpMenu");
    f.control<QAction>("LinkHangUp")->trigger();
    EXPECT_EQ(shown("txtSubscriberMessagesAfterMessageAction"), "Hang Up");
    EXPECT_EQ(nameShown(), displayName(Subscribers, "bcarter"));
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();

    // Another kind starts with no entry; an entry gone from the database leaves none either.
    control<QComboBox>("cmbShowObjectType")->setCurrentIndex(CallHandlers);
    EXPECT_EQ(listEntry(), "(none)");
    pick(CallHandlers, "goodbyech");
    f.site.exec("DELETE FROM CallHandler WHERE Alias = 'goodbyech'");
    f.program->objectList().LoadGridView();
    EXPECT_EQ(listEntry(), "(none)");
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

TEST_F(ObjectListCommandsTest, AnEditThatReloadsTheListLeavesTheNextCommandOnTheSameObject)
{
    pick(CallHandlers, "salesch");
    control<QTabWidget>("tabHandlerInfo")->setCurrentIndex(0); // Profile
    QApplication::processEvents();
    auto* name = control<QLineEdit>("txtHandlerProfileDisplayName");
    name->setText("Sales East");
    leave(name, control("txtHandlerProfileAlias"));
    ASSERT_EQ(f.site.scalar("SELECT TextName FROM CallHandler WHERE Alias = 'salesch'").toText(), "Sales East");
    EXPECT_EQ(listEntry(), "salesch");

    press("cmdHandlerSetAfterMessageAction", "LinkPopUpMenu");
    f.control<QAction>("LinkHangUp")->trigger();
    EXPECT_EQ(f.site.scalar("SELECT AfterMessageAction FROM CallHandler WHERE Alias = 'salesch'").toInt32(), 1);
    EXPECT_EQ(shown("txtHandlerMessagesAfterMessageAction"), "Hang Up");
    EXPECT_EQ(nameShown(), "Sales East");
    EXPECT_EQ(shown("txtHandlerProfileAlias"), "salesch");
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

struct DialogsFirst {
    ScriptedDialogs dialogs;
};

// The tree's and the list's own commands run while the "Grid View" list is in front, the focus
// in the list where the administrator's click left it.
class ObjectListInFrontTest : public ::testing::Test, public DialogsFirst, public ActionsFixture {
protected:
    enum Kind { CallHandlers, Subscribers };

    ObjectListInFrontTest()
        : ActionsFixture(&dialogs)
    {
        // A created handler's greetings get a silent recording of their own.
        f.installEmptyWav();
    }
    void SetUp() override
    {
        f.window->show();
        list = f.control<BoundGrid>("gridObjects");
    }
    void activate()
    {
        f.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.window));
    }

    int listRow(const QString& alias) const
    {
        for (int r = 0; r < list->rows().rowCount(); ++r)
            if (list->rows().cell(r, 1).textOrEmpty() == alias)
                return r;
        return -1;
    }
    // The id the pane loads an entry by: the subscriber's own call handler, else the object's.
    QString entryId(int row) const { return list->rows().cell(row, list->rows().columnCount() == 9 ? 8 : 4).textOrEmpty(); }
    void clickEntry(int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(list->viewport(), button, {}, list->visualRect(list->rows().index(row, 1)).center());
        settle();
    }
    // An item of the popup that is open, chosen with the mouse.
    void chooseInPopup(QAction* item)
    {
        settle();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu && menu->actions().contains(item)) << item->text().toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        settle();
    }
    void chooseInPopup(const char* item) { chooseInPopup(f.control<QAction>(item)); }
    // A menu of the menu bar opened with the mouse, then its submenus, then the item chosen.
    void chooseFromMenuBar(const QStringList& menus, const char* item)
    {
        QMenuBar* bar = f.window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(f.control<QMenu>(menus[0].toLatin1())->menuAction()).center());
        for (const QString& name : menus.mid(1)) {
            auto* submenu = f.control<QMenu>(name.toLatin1());
            chooseInPopup(submenu->menuAction());
            ASSERT_TRUE(QTest::qWaitFor([submenu] { return QApplication::activePopupWidget() == submenu; })) << name.toStdString();
        }
        chooseInPopup(item);
    }
    // Another program deletes a subscriber (and its own handler) or a call handler, with their
    // extensions.
    void deleteFromTheDatabase(const QString& handler)
    {
        const Variant subscriber = f.site.scalar("SELECT RecipientObjectID FROM CallHandler WHERE CallHandlerObjectID = ? AND "
                                                 "IsPrimary = 1",
                                                 {handler});
        f.site.execute("DELETE FROM DTMFAccessID WHERE ParentObjectID IN (?, ?)", {handler, subscriber});
        f.site.execute("DELETE FROM Subscriber WHERE SubscriberObjectID = ?", {subscriber});
        f.site.execute("DELETE FROM GlobalSubscriber WHERE SubscriberObjectID = ?", {subscriber});
        f.site.execute("DELETE FROM CallHandler WHERE CallHandlerObjectID = ?", {handler});
    }
    // The pane shows the object, its label names it, the references panel lists its references.
    void expectShown(const QString& id)
    {
        QString shownId;
        qint16 type = -1;
        EXPECT_TRUE(f.program->pane().ShownObject(shownId, type));
        EXPECT_EQ(shownId, id);
        const Variant name =
            f.site.scalar("SELECT coalesce((SELECT s.DisplayName FROM Subscriber s JOIN CallHandler c ON c.IsPrimary = 1 AND "
                          "c.RecipientObjectID = s.SubscriberObjectID WHERE c.CallHandlerObjectID = ?1), "
                          "(SELECT TextName FROM CallHandler WHERE CallHandlerObjectID = ?1), "
                          "(SELECT TextName FROM InterviewHandler WHERE InterviewHandlerObjectID = ?1), "
                          "(SELECT TextName FROM NameLookupHandler WHERE NameLookupHandlerObjectID = ?1))",
                          {id});
        EXPECT_EQ(f.control<QLabel>("lblCurrentObjectDisplayName")->text(), name.textOrEmpty());
        EXPECT_EQ(referencesShown(), referencesOf(id));
    }

    BoundGrid* list = nullptr;
};

// Every command that refills the list or builds the tree anew leaves the list's entry, the pane,
// its label, the references and the popup's state on one object: the entry the list marks, read
// again, or the tree's row when the entry is gone. A click on any entry, the marked one too, then
// shows it.
TEST_F(ObjectListInFrontTest, EveryCommandThatRefillsTheListOrBuildsTheTreeLeavesTheListAndThePaneOnOneObject)
{
    const QString salesId = handlerId("salesch");
    const QString supportId = handlerId("supportch");
    const QString benHandler = ownHandlerOf("bcarter");
    const QString graceHandler = ownHandlerOf("gwhitfield");
    const QString none;
    QString created;
    const auto createInTheDialog = [&] {
        dialogs.whileShown = [&] {
            created = createCallHandler(state(), salesId, "Night Desk", QString());
            dialogs.pickCallHandler(created);
        };
    };
    // A dialog of the window's own: modal, it takes the window's focus while it is up, and the
    // list gets none back when it closes.
    const auto modalDialog = [&](const std::function<void()>& work) {
        dialogs.whileShown = [this, work] {
            if (work)
                work();
            QDialog dialog(f.window);
            QTimer::singleShot(20, &dialog, &QDialog::accept);
            dialog.exec();
        };
    };
    const auto loadNewTreeAndBackToTheList = [&](const char* command) {
        chooseFromMenuBar({"file", "StartTreeWith"}, command);
        ASSERT_EQ(f.control<QTabWidget>("TabTreeGrid")->currentIndex(), 0);
        QTabBar* tabs = f.control<QTabWidget>("TabTreeGrid")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    };
    std::vector<std::pair<QString, QByteArray>> unlinked; // ids and aliases
    for (const char* name : {"Spare Desk", "Back Desk"}) {
        const QString id = createCallHandler(state(), salesId, name, QString());
        unlinked.emplace_back(
            id, f.site.scalar("SELECT Alias FROM CallHandler WHERE CallHandlerObjectID = ?", {id}).toText().toLatin1());
        ASSERT_FALSE(unlinked.back().second.isEmpty());
    }
    struct Case {
        const char* command;
        Kind kind;
        const char* picked; // the entry clicked before, whose page's Set button opened the popup
        std::function<void()> run;
        const QString& shows; // the marked entry's object; none: no entry is marked, the tree's row shows
        int paneLoads;
        bool popUpOnPaneLink; // else on the tree's row
    };
    const Case cases[] = {
        {"File > Refresh database", Subscribers, "bcarter",
         [&] {
             // The entry is read again: what another program changed shows.
             f.site.exec("UPDATE Subscriber SET DisplayName = 'Benjamin Carter' WHERE Alias = 'bcarter'");
             chooseFromMenuBar({"file"}, "RefreshDatabase");
         },
         benHandler, 1, true},
        {"F2", CallHandlers, "salesch", [&] { QTest::keyClick(list, Qt::Key_F2); }, salesId, 1, true},
        {"a display option", Subscribers, "bcarter",
         [&] {
             f.site.exec("UPDATE Subscriber SET DisplayName = 'Ben Carter' WHERE Alias = 'bcarter'");
             chooseFromMenuBar({"Options"}, "ShowAfterGreetingLinks");
         },
         benHandler, 1, true},
        {"Collapse all nodes", Subscribers, "bcarter", [&] { chooseFromMenuBar({"Options"}, "CollapseNodes"); }, benHandler, 1,
         true},
        {"Expand all nodes", CallHandlers, "salesch", [&] { chooseFromMenuBar({"Options"}, "ExpandAllNodes"); }, salesId, 1, true},
        {"the list's Create a new call handler", CallHandlers, "salesch",
         [&] {
             createInTheDialog();
             clickEntry(list->currentDataRow(), Qt::RightButton);
             chooseInPopup("gridHandlerCreateNewHandler");
         },
         created, 1, false},
        {"an edit of the extension, which reloads the list", CallHandlers, "salesch",
         [&] {
             auto* extension = f.control<QLineEdit>("txtHandlerProfileExtension");
             f.control<QTabWidget>("tabHandlerInfo")->setCurrentIndex(0); // Profile
             QTest::mouseClick(extension, Qt::LeftButton);
             extension->selectAll();
             QTest::keyClicks(extension, "4321");
             QTest::keyClick(extension, Qt::Key_Tab);
         },
         salesId, 0, true},
        {"a Set whose dialog makes a handler, which reloads the list", Subscribers, "bcarter",
         [&] {
             createInTheDialog();
             f.control<QPushButton>("cmdSubscriberMessagesChangeAfterMessageAction")->click();
             chooseInPopup("LinkCallHandler");
         },
         benHandler, 1, true},
        {"Load new tree starting with a call handler, then back to the list", Subscribers, "bcarter",
         [&] {
             dialogs.pickCallHandler(supportId);
             chooseFromMenuBar({"file", "StartTreeWith"}, "CreateNewCallHandler");
             QTabBar* tabs = f.control<QTabWidget>("TabTreeGrid")->tabBar();
             QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
         },
         benHandler, 2, false},
        {"Load new tree starting with a subscriber from a modal search, then back to the list", Subscribers, "bcarter",
         [&] {
             dialogs.pickSubscriber(graceHandler);
             modalDialog(nullptr);
             loadNewTreeAndBackToTheList("SearchForSubscriber");
         },
         benHandler, 2, false},
        {"Load new tree starting with a call handler chosen in a modal dialog, then back to the list", CallHandlers, "salesch",
         [&] {
             dialogs.pickCallHandler(supportId);
             modalDialog(nullptr);
             loadNewTreeAndBackToTheList("CreateNewCallHandler");
         },
         salesId, 2, false},
        {"Load new tree starting with a call handler created in a modal dialog, then back to the list", Subscribers, "bcarter",
         [&] {
             modalDialog([&] {
                 created = createCallHandler(state(), salesId, "Late Desk", QString());
                 dialogs.pickCallHandler(created);
             });
             loadNewTreeAndBackToTheList("CreateNewCallHandler");
         },
         benHandler, 2, false},
        {"a display option once another program deleted the entry's subscriber", Subscribers, "gwhitfield",
         [&] {
             deleteFromTheDatabase(graceHandler);
             chooseFromMenuBar({"Options"}, "ShowIgnoreKey");
         },
         none, 1, false},
        {"Collapse all nodes once another program deleted the entry's call handler", CallHandlers, unlinked[0].second.constData(),
         [&] {
             deleteFromTheDatabase(unlinked[0].first);
             chooseFromMenuBar({"Options"}, "CollapseNodes");
         },
         none, 1, false},
        {"Expand all nodes once another program deleted the entry's call handler", CallHandlers, unlinked[1].second.constData(),
         [&] {
             deleteFromTheDatabase(unlinked[1].first);
             chooseFromMenuBar({"Options"}, "ExpandAllNodes");
         },
         none, 1, false},
        {"F2 once another program deleted the entry", Subscribers, "bcarter",
         [&] {
             f.site.execute("DELETE FROM Subscriber WHERE Alias = 'bcarter'");
             f.site.execute("DELETE FROM CallHandler WHERE CallHandlerObjectID = ?", {benHandler});
             QTest::keyClick(list, Qt::Key_F2);
         },
         none, 1, false},
    };
    int paneLoads = 0;
    QObject::connect(&f.program->pane(), &PropertyPane::objectLoaded, &f.program->pane(), [&] { ++paneLoads; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        dialogs.whileShown = nullptr;
        activate();
        // Each case starts from the opening greeting's tree; Load new tree roots it elsewhere.
        tree().setTreeRoot(handlerId("openinggreetingch"), TreeNodeType::CallHandler);
        rebuild();
        select(row({"2"}));
        f.control<QTabWidget>("TabTreeGrid")->setCurrentIndex(1);
        f.control<QComboBox>("cmbShowObjectType")->setCurrentIndex(c.kind);
        settle();
        clickEntry(listRow(c.picked));
        f.control<QPushButton>(c.kind == Subscribers ? "cmdSubscriberMessagesChangeAfterMessageAction"
                                                     : "cmdHandlerSetAfterMessageAction")
            ->click();
        menu().hide();
        ASSERT_TRUE(list->hasFocus());
        messages().clear();
        paneLoads = 0;

        c.run();
        settle();

        ASSERT_EQ(f.control<QTabWidget>("TabTreeGrid")->currentIndex(), 1);
        const int marked = list->currentDataRow();
        EXPECT_EQ(marked < 0 ? none : entryId(marked), c.shows);
        const QString id = c.shows.isEmpty() ? objectId(grid().row()) : c.shows;
        expectShown(id);
        EXPECT_EQ(paneLoads, c.paneLoads);
        EXPECT_EQ(popUpState().bLinkFromTab(), c.popUpOnPaneLink);
        if (popUpState().bLinkFromTab()) {
            EXPECT_EQ(popUpState().commandLink()->ownerId, id);
        }
        EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();

        // A click on the marked entry, or on the first when none is marked (never one another
        // program deleted), then on another.
        std::vector<int> clicks;
        if (marked >= 0)
            clicks.push_back(marked);
        for (int r = 0; r < list->rows().rowCount() && clicks.size() < 2; ++r)
            if (r != marked && list->rows().cell(r, 1).textOrEmpty() != c.picked)
                clicks.push_back(r);
        for (int r : clicks) {
            clickEntry(r);
            expectShown(entryId(r));
        }
        EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    }
}

} // namespace

// What the administrator does before going back to the list: the list marks the operator, the
// tree's row of an object is clicked, and something is typed into a box of its page, the focus
// left in the box.
class PaneEditThenListTest : public ObjectListInFrontTest {
protected:
    struct Edit {
        const char* treeRow; // the key of the tree's root that leads to the object; none: the root
        const char* box;
        const char* typed;
    };

    // The list marks the operator, then the tree's row that leads to the object (none: the root)
    // is clicked.
    void showFromTheTree(const char* treeRow)
    {
        activate();
        select(treeRow ? 0 : 1); // the object's row is then clicked as another row
        f.control<QTabWidget>("TabTreeGrid")->setCurrentIndex(1);
        f.control<QComboBox>("cmbShowObjectType")->setCurrentIndex(CallHandlers);
        settle();
        clickEntry(listRow("operatorch"));
        clickTreeRow(treeRow ? row({treeRow}) : 0);
    }
    void typeWithoutLeaving(const Edit& edit)
    {
        showFromTheTree(edit.treeRow);
        box = f.control<QLineEdit>(edit.box);
        bringToFront(box);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, edit.typed);
        ASSERT_TRUE(box->hasFocus());
        ASSERT_EQ(f.control<QTabWidget>("TabTreeGrid")->currentIndex(), 0);
        lines = updateLines().size();
        paneLoads = 0;
        messages().clear();
    }
    // The change lines since the edit was typed, but for the greeting-file repairs that showing a
    // handler may make.
    QStringList linesSince() const
    {
        QStringList since = updateLines().mid(lines);
        since.removeIf([](const QString& line) { return line.contains(", MessagingRule, ") && line.contains(", StreamPath, "); });
        return since;
    }
    QString shownObject()
    {
        QString id;
        qint16 type = -1;
        f.program->pane().ShownObject(id, type);
        return id;
    }
    QTabWidget* treeOrList() { return f.control<QTabWidget>("TabTreeGrid"); }

    // The ways "Grid View" comes to the front that take no focus from the pane: a press on its
    // tab, the mouse wheel turned one notch over the tab row, a screen reader pressing the tab.
    struct TabWay {
        const char* name;
        void (*bringGridViewToFront)(QTabWidget* tabs);
    };
    static constexpr TabWay kTabWays[] = {
        {"a press on the tab", [](QTabWidget* tabs) { clickTab(tabs, 1); }},
        {"the wheel over the tabs",
         [](QTabWidget* tabs) {
             QTabBar* bar = tabs->tabBar();
             const QPointF at = bar->tabRect(0).center();
             QWheelEvent notch(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(bar, &notch);
             settle();
         }},
        {"a screen reader's press of the tab",
         [](QTabWidget* tabs) {
             QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(tabs->tabBar())->child(1);
             ASSERT_TRUE(tab && tab->actionInterface());
             tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
             settle();
         }},
    };

    // Another program deletes an object with its rows and extensions, and the links that led to
    // it hang up.
    void deleteWithItsLinks(const QString& id)
    {
        const char* statements[] = {
            "DELETE FROM DTMFAccessID WHERE ParentObjectID = ?1",
            "DELETE FROM MenuEntry WHERE ParentObjectID = ?1",
            "DELETE FROM MessagingRule WHERE ParentObjectID = ?1",
            "DELETE FROM ContactRule WHERE ParentObjectID = ?1",
            "DELETE FROM InterviewQuestion WHERE ParentObjectID = ?1",
            "DELETE FROM CallHandler WHERE CallHandlerObjectID = ?1",
            "DELETE FROM InterviewHandler WHERE InterviewHandlerObjectID = ?1",
            "DELETE FROM NameLookupHandler WHERE NameLookupHandlerObjectID = ?1",
            "UPDATE MenuEntry SET Action = 1, ConversationName = NULL, DestinationObjectID = NULL, DestinationObjectIDType = "
            "NULL WHERE DestinationObjectID = ?1",
            "UPDATE MessagingRule SET Action = 1, ConversationName = NULL, DestinationObjectID = NULL, "
            "DestinationObjectIDType = NULL WHERE DestinationObjectID = ?1",
            "UPDATE CallHandler SET AfterMessageAction = 1, AfterMessageConversation = NULL, AfterMessageObjectID = NULL, "
            "AfterMessageObjectIDType = NULL WHERE AfterMessageObjectID = ?1",
        };
        for (const char* statement : statements)
            f.site.execute(statement, {id});
    }
    // The tree's rows follow the "After Greeting" option: a greeting's row under each handler
    // opened, or none.
    void expectTreeAgreesWithTheAfterGreetingOption()
    {
        bool greetingRows = false;
        for (int r = 0; r < grid().rowCount(); ++r)
            greetingRows = greetingRows || grid().cellText(r, TreeColumn::Main).startsWith("STD:");
        EXPECT_EQ(greetingRows, f.control<QAction>("ShowAfterGreetingLinks")->isChecked());
    }

    // File > Exit or the close box. The item's command and the window's close event are delivered
    // as the menu and the close box deliver them: the end of the process (an exception here) then
    // unwinds through no frame of Qt's that holds what it would have to free.
    void closeWindow(bool byExit)
    {
        if (byExit) {
            EXPECT_THROW(emit f.control<QAction>("Exit")->triggered(), ProcessEnded);
        } else {
            QCloseEvent closing;
            EXPECT_THROW(static_cast<QObject*>(f.window)->event(&closing), ProcessEnded);
        }
    }

    void SetUp() override
    {
        ObjectListInFrontTest::SetUp();
        QObject::connect(&f.program->pane(), &PropertyPane::objectLoaded, &f.program->pane(), [this] { ++paneLoads; });
    }

    QLineEdit* box = nullptr;
    int lines = 0;
    int paneLoads = 0;
};

// The "Grid View" tab takes no focus of its own: however it comes to the front, the edit is
// checked first, as a click on a tree row or a list entry does, then the list's marked entry is
// shown, once. The box is left, so nothing shown in it afterwards is taken for an edit.
TEST_F(PaneEditThenListTest, TheGridViewTabStoresAnEditTypedInThePaneBeforeItShowsTheMarkedEntry)
{
    const char* salesExtension = "SELECT DTMFAccessID FROM DTMFAccessID WHERE IsPrimaryID = 1 AND ParentObjectID = "
                                 "(SELECT CallHandlerObjectID FROM CallHandler WHERE Alias = 'salesch')";
    const char* feedbackExtension = "SELECT DTMFAccessID FROM DTMFAccessID WHERE IsPrimaryID = 1 AND ParentObjectID = "
                                    "(SELECT InterviewHandlerObjectID FROM InterviewHandler WHERE Alias = 'customerfeedback')";
    const struct {
        Edit edit;
        const char* table; // the change line's
        const char* alias;
        const char* column;
        const char* stored; // what the object stores afterwards
    } cases[] = {
        {{"1", "txtHandlerProfileDisplayName", "Sales West"},
         "CallHandler",
         "salesch",
         "TextName",
         "SELECT TextName FROM CallHandler WHERE Alias = 'salesch'"},
        {{"1", "txtHandlerProfileExtension", "7555"}, "CallHandler", "salesch", "DTMFAccessID", salesExtension},
        {{"3", "txtInterviewerDisplayName", "Customer Survey"},
         "InterviewHandler",
         "customerfeedback",
         "TextName",
         "SELECT TextName FROM InterviewHandler WHERE Alias = 'customerfeedback'"},
        {{"3", "txtInterviewerExtension", "7556"}, "InterviewHandler", "customerfeedback", "DTMFAccessID", feedbackExtension},
    };
    const QString operatorId = handlerId("operatorch");
    int round = 0;
    for (const TabWay& way : kTabWays)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.edit.box) + ", " + way.name);
            // Each round stores something new.
            const QByteArray typed = QByteArray(c.edit.typed) + QByteArray::number(round++);
            typeWithoutLeaving({c.edit.treeRow, c.edit.box, typed.constData()});

            way.bringGridViewToFront(treeOrList());

            EXPECT_EQ(treeOrList()->currentIndex(), 1);
            EXPECT_EQ(f.site.scalar(c.stored).textOrEmpty(), typed);
            EXPECT_EQ(linesSince(), QStringList{line(c.table, c.alias, c.column, typed)});
            EXPECT_EQ(paneLoads, 1);
            EXPECT_EQ(entryId(list->currentDataRow()), operatorId);
            expectShown(operatorId);
            EXPECT_FALSE(box->hasFocus());
            EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();

            // Clicks into the list, on the marked entry and another, write nothing.
            clickEntry(listRow("operatorch"));
            clickEntry(listRow("goodbyech"));
            expectShown(handlerId("goodbyech"));
            EXPECT_EQ(linesSince().size(), 1) << linesSince().join('|').toStdString();
            EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
        }
}

// A refused edit gives its message and stops there: the tree stays in front and the pane on the
// object, the box showing what is stored, the focus in it. A second press finds nothing to
// refuse and goes on.
TEST_F(PaneEditThenListTest, AnEditTheCheckRefusesKeepsTheTreeInFrontAndThePaneOnItsObject)
{
    const QString salesId = handlerId("salesch");
    const Variant stored = f.site.scalar("SELECT DTMFAccessID FROM CallHandler c JOIN DTMFAccessID d ON d.ParentObjectID = "
                                         "c.CallHandlerObjectID AND d.IsPrimaryID = 1 WHERE c.Alias = 'salesch'");
    const QString operatorExtension =
        f.site
            .scalar("SELECT d.DTMFAccessID FROM CallHandler c JOIN DTMFAccessID d ON d.ParentObjectID = c.CallHandlerObjectID "
                    "AND d.IsPrimaryID = 1 WHERE c.Alias = 'operatorch'")
            .toText();
    ASSERT_FALSE(operatorExtension.isEmpty());
    for (const TabWay& way : kTabWays) {
        SCOPED_TRACE(way.name);
        typeWithoutLeaving({"1", "txtHandlerProfileExtension", qPrintable(operatorExtension)});

        way.bringGridViewToFront(treeOrList());

        EXPECT_EQ(treeOrList()->currentIndex(), 0);
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages()[0].startsWith("That extension is in use by the following objects:")) << messages()[0].toStdString();
        EXPECT_EQ(shownObject(), salesId);
        EXPECT_EQ(paneLoads, 0);
        EXPECT_EQ(box->text(), stored.textOrEmpty());
        EXPECT_TRUE(box->hasFocus());
        EXPECT_TRUE(linesSince().isEmpty());

        messages().clear();
        way.bringGridViewToFront(treeOrList());
        EXPECT_EQ(treeOrList()->currentIndex(), 1);
        expectShown(handlerId("operatorch"));
        EXPECT_EQ(paneLoads, 1);
        EXPECT_TRUE(linesSince().isEmpty());
        EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
        EXPECT_EQ(f.site.scalar("SELECT DTMFAccessID FROM DTMFAccessID WHERE ParentObjectID = ? AND IsPrimaryID = 1", {salesId}),
                  stored);
    }
}

// A menu item takes no focus either: its command checks the edit first. A stored edit lets the
// command go on; a refused one stops it, the check mark of an option put back.
TEST_F(PaneEditThenListTest, AMenuCommandChecksAnEditTypedInThePaneFirst)
{
    const QString salesId = handlerId("salesch");
    const QByteArray inUse = f.site
                                 .scalar("SELECT d.DTMFAccessID FROM CallHandler c JOIN DTMFAccessID d ON d.ParentObjectID = "
                                         "c.CallHandlerObjectID AND d.IsPrimaryID = 1 WHERE c.Alias = 'operatorch'")
                                 .toText()
                                 .toLatin1();
    QAction* option = f.control<QAction>("ShowAfterGreetingLinks");
    const auto pressF2 = [&] { QTest::keyClick(box, Qt::Key_F2); };
    const auto chooseOption = [&] { chooseFromMenuBar({"Options"}, "ShowAfterGreetingLinks"); };
    // A message box closed, or another window in front: the main window is not the active one
    // when its menu is clicked, and the box still holds its focus.
    const auto refreshFromAnInactiveWindow = [&] {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        ASSERT_FALSE(f.window->isActiveWindow());
        chooseFromMenuBar({"file"}, "RefreshDatabase");
    };
    const struct {
        const char* what;
        Edit edit;
        std::function<void()> command;
        bool stored;
    } cases[] = {
        {"F2", {"1", "txtHandlerProfileDisplayName", "Sales North"}, pressF2, true},
        {"an option", {"1", "txtHandlerProfileExtension", "7557"}, chooseOption, true},
        {"Refresh from the menu of a window that is not the active one",
         {"1", "txtHandlerProfileDisplayName", "Sales South"},
         refreshFromAnInactiveWindow,
         true},
        {"F2, the extension in use", {"1", "txtHandlerProfileExtension", inUse.constData()}, pressF2, false},
        {"an option, the extension in use", {"1", "txtHandlerProfileExtension", inUse.constData()}, chooseOption, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        typeWithoutLeaving(c.edit);
        treeOrList()->setCurrentIndex(0);
        const bool checked = option->isChecked();

        c.command();

        EXPECT_EQ(linesSince().size(), c.stored ? 1 : 0) << linesSince().join('|').toStdString();
        EXPECT_EQ(messages().size(), c.stored ? 0 : 1) << messages().join('|').toStdString();
        // The command ran: the tree built anew shows its root. Or nothing changed.
        EXPECT_EQ(paneLoads, c.stored ? 1 : 0);
        EXPECT_EQ(shownObject(), c.stored ? handlerId("openinggreetingch") : salesId);
        EXPECT_EQ(box->hasFocus(), !c.stored);
        if (!c.stored) {
            EXPECT_EQ(option->isChecked(), checked);
        }
        expectTreeAgreesWithTheAfterGreetingOption();
    }
}

// Another program deleted the object of the entry the list marks while the tree was in front.
// Back to the list, by a press on its tab or by Ctrl+Tab from the tree, whichever way the entry
// is shown it is read again first: no error, nothing of the deleted object shown, the list
// marking no entry. The tree no longer shows the object either: where it did, it is built anew
// and its root shows, else the tree's row shows.
TEST_F(PaneEditThenListTest, BackToTheListAfterItsMarkedEntryWasDeletedShowsTheTreesRow)
{
    const QString salesId = handlerId("salesch");
    const QString spare = createCallHandler(state(), salesId, "Spare Desk", QString());
    const QString spareAlias = f.site.scalar("SELECT Alias FROM CallHandler WHERE CallHandlerObjectID = ?", {spare}).toText();
    // The site's one directory handler is deleted: another one is there to be clicked after.
    const QString nightDirectory = createDirectoryHandler(state(), "Night Directory", QString());
    const QByteArray nightDirectoryAlias =
        f.site.scalar("SELECT Alias FROM NameLookupHandler WHERE NameLookupHandlerObjectID = ?", {nightDirectory})
            .toText()
            .toLatin1();
    ASSERT_FALSE(nightDirectoryAlias.isEmpty());
    const auto deleteHandler = [&](const char* table, const char* key, const char* alias) {
        const Variant id = f.site.scalar(QString("SELECT %1 FROM %2 WHERE Alias = ?").arg(key, table), {alias});
        f.site.execute("DELETE FROM DTMFAccessID WHERE ParentObjectID = ?", {id});
        f.site.execute(QString("DELETE FROM %1 WHERE %2 = ?").arg(table, key), {id});
    };
    const struct {
        int kind;
        QString alias;
        std::function<void()> deleteIt;
        bool byKeyboard;
        const char* other; // the entry clicked afterwards
    } cases[] = {
        {Subscribers, "cnovak", [&] { deleteFromTheDatabase(ownHandlerOf("cnovak")); }, false, "bcarter"},
        {Subscribers, "dokafor", [&] { deleteFromTheDatabase(ownHandlerOf("dokafor")); }, true, "bcarter"},
        {CallHandlers, spareAlias, [&] { deleteFromTheDatabase(spare); }, false, "goodbyech"},
        {2, "customerfeedback", [&] { deleteHandler("InterviewHandler", "InterviewHandlerObjectID", "customerfeedback"); }, false,
         "interviewtemplate"},
        {3, "companydirectory", [&] { deleteHandler("NameLookupHandler", "NameLookupHandlerObjectID", "companydirectory"); }, true,
         nightDirectoryAlias.constData()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alias.toStdString() + (c.byKeyboard ? " Ctrl+Tab" : " the tab"));
        activate();
        treeOrList()->setCurrentIndex(1);
        f.control<QComboBox>("cmbShowObjectType")->setCurrentIndex(c.kind);
        settle();
        clickEntry(listRow(c.alias));
        const QString deleted = entryId(list->currentDataRow());
        select(0); // the click on Sales' row then changes the tree's row
        clickTreeRow(row({"1"}));
        const bool treeShowsIt = tree().ShowsObject(deleted);
        c.deleteIt();
        messages().clear();
        paneLoads = 0;

        if (c.byKeyboard)
            QTest::keyClick(f.control<OutlineGridView>("ATTree"), Qt::Key_Tab, Qt::ControlModifier);
        else
            clickTab(treeOrList(), 1);
        settle();

        ASSERT_EQ(treeOrList()->currentIndex(), 1);
        EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
        EXPECT_EQ(list->currentDataRow(), -1);
        EXPECT_FALSE(tree().ShowsObject(deleted));
        EXPECT_EQ(grid().row(), treeShowsIt ? 0 : row({"1"}));
        expectShown(treeShowsIt ? handlerId("openinggreetingch") : salesId);
        EXPECT_EQ(paneLoads, 1);
        // A click on another entry shows it.
        const int other = listRow(c.other);
        ASSERT_GE(other, 0) << c.other;
        clickEntry(other);
        expectShown(entryId(other));
        EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    }
}

// Closing asks nothing, since every change is written already: a name typed and not left is
// stored and logged before the log's trailer; a refused value gives its message, and the window
// closes all the same.
class ClosingWithAnEditTest : public PaneEditThenListTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(ClosingWithAnEditTest, TheEditIsStoredOrRefusedBeforeTheTrailer)
{
    const auto [byExit, valid] = GetParam();
    const QByteArray inUse = f.site
                                 .scalar("SELECT d.DTMFAccessID FROM CallHandler c JOIN DTMFAccessID d ON d.ParentObjectID = "
                                         "c.CallHandlerObjectID AND d.IsPrimaryID = 1 WHERE c.Alias = 'operatorch'")
                                 .toText()
                                 .toLatin1();
    typeWithoutLeaving(valid ? Edit{"1", "txtHandlerProfileDisplayName", "Sales Closing"}
                             : Edit{"1", "txtHandlerProfileExtension", inUse.constData()});

    closeWindow(byExit);

    const QString log = f.changeLogText();
    const qsizetype trailer = log.indexOf("Session ended at +");
    ASSERT_GE(trailer, 0) << log.toStdString();
    if (valid) {
        EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
        EXPECT_EQ(f.site.scalar("SELECT TextName FROM CallHandler WHERE Alias = 'salesch'").toText(), "Sales Closing");
        EXPECT_EQ(linesSince(), QStringList{line("CallHandler", "salesch", "TextName", "Sales Closing")});
        EXPECT_LT(log.indexOf(line("CallHandler", "salesch", "TextName", "Sales Closing")), trailer);
    } else {
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages()[0].startsWith("That extension is in use by the following objects:")) << messages()[0].toStdString();
        EXPECT_TRUE(linesSince().isEmpty()) << linesSince().join('|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(CloseBoxAndExit, ClosingWithAnEditTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()));

// Another program holds the database while the window closes with an edit typed, or has deleted
// the object the edit is for: one message says that nothing was written, and then the window ends
// without reading anything again for a screen that is going away.
class ClosingWithAnEditElsewhereTest : public PaneEditThenListTest,
                                       public ::testing::WithParamInterface<std::tuple<bool, const char*, const char*>> {};

TEST_P(ClosingWithAnEditElsewhereTest, OneMessageThenTheWindowEndsWithoutReadingAgain)
{
    const auto [byExit, elsewhere, boxName] = GetParam();
    const bool locked = QString(elsewhere) == "a lock";
    const QString box(boxName);
    typeWithoutLeaving({"1", boxName, box == "txtHandlerProfileDisplayName" ? "Sales Closing" : "45"});
    // Every statement the run starts is counted, and every wait for another program's lock,
    // which gives up at once.
    struct Counts {
        int statements = 0;
        int waits = 0;
    } counts, atMessage{-1, -1};
    const auto count = [&counts](sqlite3* db) {
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT, [](unsigned, void* c, void*, void*) { return ++static_cast<Counts*>(c)->statements, 0; },
            &counts);
        sqlite3_busy_handler(
            db, [](void* c, int) { return ++static_cast<Counts*>(c)->waits, 0; }, &counts);
    };
    const std::shared_ptr<Connection> cache = state().cache.rsCallHandler.activeConnection();
    count(cache->db().handle());
    f.onConnection = count;
    SqliteDb holder(f.site.databasePath(), SqliteDb::Mode::ReadWrite);
    if (locked)
        holder.exec("BEGIN EXCLUSIVE");
    else
        deleteWithItsLinks(handlerId("salesch"));
    f.prompts.whileShown = [&](const QString&) { atMessage = counts; };

    closeWindow(byExit);

    f.onConnection = nullptr;
    f.prompts.whileShown = nullptr;
    sqlite3_trace_v2(cache->db().handle(), 0, nullptr, nullptr);
    sqlite3_busy_timeout(cache->db().handle(), 5000);
    if (locked)
        holder.exec("ROLLBACK");
    // The extension is checked against every object first, which the lock stops.
    const QString lockMessage = box == "txtHandlerProfileExtension" ? "Error in isValidExtension:database is locked"
                                                                    : "Error in " + box + "_Validate: database is locked";
    EXPECT_EQ(messages(),
              QStringList{locked ? lockMessage : "\"Sales\" has been deleted by another program, so nothing was written for it."});
    EXPECT_EQ(counts.statements, atMessage.statements);
    EXPECT_EQ(counts.waits, atMessage.waits);
    EXPECT_TRUE(linesSince().isEmpty()) << linesSince().join('|').toStdString();
    EXPECT_GE(f.changeLogText().indexOf("Session ended at +"), 0);
}

INSTANTIATE_TEST_SUITE_P(CloseBoxAndExit, ClosingWithAnEditElsewhereTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values("a lock", "a deletion"),
                                            ::testing::Values("txtHandlerProfileDisplayName", "txtHandlerProfileExtension",
                                                              "txtHandlerMessagesMaxMessageLength")));

// Another program deleted the object whose name is typed and not left, then a command that takes
// no focus checks it: one message names the object and says so, the tree is built anew from its
// root (from the opening greeting when the root is what was deleted) and the command goes on.
// Nothing is written for the object shown now, no box of a page no longer shown keeps the focus,
// and every command then works without a word, the option's mark and the tree agreeing throughout.
TEST_F(PaneEditThenListTest, AnEditOfAnObjectAnotherProgramDeletedLeavesEveryCommandWorking)
{
    const QString salesId = handlerId("salesch");
    const QString interviewTemplate = idOf("InterviewHandler", "InterviewHandlerObjectID", "interviewtemplate");
    // Each round deletes an object of its own, made for it: a handler led to from the opening
    // greeting's key, or the handler the tree starts from.
    const auto ledToByKey = [&](const char* key, const char* conversation, int type, const QString& id) {
        storeKey("openinggreetingch", key, 2, conversation, id, type);
        tree().setTreeRoot(handlerId("openinggreetingch"), TreeNodeType::CallHandler);
        return id;
    };
    const struct {
        const char* what;
        Edit edit;
        std::function<QString(const QString& name)> make;
    } objects[] = {
        {"an interview handler",
         {"3", "txtInterviewerDisplayName", "Survey"},
         [&](const QString& name) {
             return ledToByKey("3", "CHInterview", 5, createInterviewHandler(state(), interviewTemplate, name, QString()));
         }},
        {"a directory handler",
         {"4", "txtDirectoryHandlerDisplayName", "Finder"},
         [&](const QString& name) { return ledToByKey("4", "AD", 6, createDirectoryHandler(state(), name, QString())); }},
        {"the tree's root",
         {nullptr, "txtHandlerProfileDisplayName", "Front Desk"},
         [&](const QString& name) {
             const QString id = createCallHandler(state(), salesId, name, QString());
             tree().setTreeRoot(id, TreeNodeType::CallHandler);
             return id;
         }},
    };
    QAction* option = f.control<QAction>("ShowAfterGreetingLinks");
    const struct {
        const char* what;
        std::function<void()> run;
        int tab; // in front afterwards
    } commands[] = {
        {"F2", [&] { QTest::keyClick(box, Qt::Key_F2); }, 0},
        {"an option", [&] { chooseFromMenuBar({"Options"}, "ShowAfterGreetingLinks"); }, 0},
        {"the tab", [&] { clickTab(treeOrList(), 1); }, 1},
    };
    int round = 0;
    for (const auto& o : objects)
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(o.what) + ", " + c.what);
            const QString name = QString("Spare %1").arg(round++);
            const QString id = o.make(name);
            ASSERT_FALSE(id.isEmpty());
            rebuild();
            typeWithoutLeaving(o.edit);
            ASSERT_EQ(shownObject(), id);
            deleteWithItsLinks(id);
            const auto names = [&] {
                return f.site
                    .scalar("SELECT group_concat(TextName) FROM (SELECT TextName FROM CallHandler UNION ALL SELECT TextName "
                            "FROM InterviewHandler UNION ALL SELECT TextName FROM NameLookupHandler)")
                    .toText();
            };
            const QString namesBefore = names();

            c.run();

            EXPECT_EQ(messages(), QStringList{QString("\"%1\" has been deleted by another program, so nothing was written for "
                                                      "it. The tree now starts from \"Opening Greeting\".")
                                                  .arg(name)});
            EXPECT_TRUE(linesSince().isEmpty()) << linesSince().join('|').toStdString();
            EXPECT_EQ(names(), namesBefore);
            EXPECT_EQ(tree().TreeRootObjectID(), handlerId("openinggreetingch"));
            EXPECT_FALSE(tree().ShowsObject(id));
            EXPECT_EQ(treeOrList()->currentIndex(), c.tab);
            EXPECT_FALSE(box->hasFocus());
            EXPECT_NE(shownObject(), id);
            expectTreeAgreesWithTheAfterGreetingOption();

            // Every command works now, and nothing is written for the object shown.
            messages().clear();
            QTest::keyClick(f.window, Qt::Key_F2);
            chooseFromMenuBar({"Options"}, "ShowAfterGreetingLinks");
            expectTreeAgreesWithTheAfterGreetingOption();
            chooseFromMenuBar({"Options"}, "ShowAfterGreetingLinks");
            expectTreeAgreesWithTheAfterGreetingOption();
            clickTab(treeOrList(), 1 - treeOrList()->currentIndex());
            clickTab(treeOrList(), 0);
            dialogs.pickCallHandler(handlerId("supportch"));
            chooseFromMenuBar({"file", "StartTreeWith"}, "CreateNewCallHandler");
            EXPECT_EQ(tree().TreeRootObjectID(), handlerId("supportch"));
            EXPECT_EQ(shownObject(), handlerId("supportch"));
            EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
            EXPECT_TRUE(linesSince().isEmpty()) << linesSince().join('|').toStdString();
            if (option->isChecked())
                chooseFromMenuBar({"Options"}, "ShowAfterGreetingLinks");
        }
}

// With the opening greeting deleted by another program while the tree starts from it, no tree can
// be built. Whatever the pane's Display Name box holds (a name typed, nothing but the focus taken
// while the window was not the active one, or no focus at all), each command gives at most one
// message, nothing of the deleted handler stays shown, no box of it keeps the focus, and Load new
// tree opens its dialog at the first try.
class OpeningGreetingDeletedTest : public PaneEditThenListTest,
                                   public ::testing::WithParamInterface<std::tuple<const char*, const char*>> {};

TEST_P(OpeningGreetingDeletedTest, EachCommandSaysAtMostOneThingAndLoadNewTreeGoesOn)
{
    const auto [boxHolds, command] = GetParam();
    const QString greeting = handlerId("openinggreetingch");
    const QString support = handlerId("supportch");
    const QString couldNotFind = "Could not find CallHandlerObjectID:" + greeting;
    const QString cannotBuild = "\"Opening Greeting\" has been deleted by another program, so nothing was written for it. The "
                                "tree cannot be built because the object it starts from was deleted; choose File > Load new "
                                "tree starting with... to go on.";
    const QString holds(boxHolds);
    if (holds == "a name") {
        typeWithoutLeaving({nullptr, "txtHandlerProfileDisplayName", "Front Desk"});
    } else {
        showFromTheTree(nullptr);
        box = f.control<QLineEdit>("txtHandlerProfileDisplayName");
        if (holds == "the focus taken unseen") {
            // A click into the box while another window is the active one (a message box just
            // closed, on a desktop without a window manager): the box takes the focus unseen.
            QWidget other;
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
            QTest::mouseClick(box, Qt::LeftButton);
            other.hide();
            activate();
            ASSERT_TRUE(box->hasFocus());
        }
        lines = updateLines().size();
    }
    ASSERT_EQ(shownObject(), greeting);
    deleteWithItsLinks(greeting);
    messages().clear();
    const int shownBefore = dialogs.shown.size();
    const bool edited = holds != "no focus";
    const auto paneHoldsTheFocus = [&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && f.program->pane().isAncestorOf(focus);
    };
    const auto loadNewTree = [&] {
        dialogs.pickCallHandler(support);
        chooseFromMenuBar({"file", "StartTreeWith"}, "CreateNewCallHandler");
        EXPECT_EQ(dialogs.shown.size(), shownBefore + 1);
        EXPECT_EQ(tree().TreeRootObjectID(), support);
        EXPECT_EQ(shownObject(), support);
        EXPECT_EQ(treeOrList()->currentIndex(), 0);
    };

    const QString c(command);
    if (c == "F2" || c == "an option") {
        if (c == "F2")
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.window, Qt::Key_F2);
        else
            chooseFromMenuBar({"Options"}, "ShowAfterGreetingLinks");
        // The rebuild's own message, and nothing of the deleted handler left on the screen.
        EXPECT_EQ(messages(), QStringList{couldNotFind});
        EXPECT_EQ(grid().rowCount(), 0);
        EXPECT_EQ(shownObject(), QString());
        EXPECT_EQ(f.control<QLabel>("lblCurrentObjectDisplayName")->text(), QString());
        EXPECT_FALSE(paneHoldsTheFocus());
        // A click into the box, then Load new tree: its dialog at the first try, without a word.
        messages().clear();
        QTest::mouseClick(box, Qt::LeftButton);
        loadNewTree();
        EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    } else if (c == "the tab") {
        clickTab(treeOrList(), 1);
        EXPECT_EQ(messages(), edited ? QStringList{cannotBuild} : QStringList());
        EXPECT_EQ(treeOrList()->currentIndex(), 1);
        EXPECT_EQ(shownObject(), handlerId("operatorch"));
        EXPECT_FALSE(paneHoldsTheFocus());
    } else {
        loadNewTree();
        EXPECT_EQ(messages(), edited ? QStringList{cannotBuild} : QStringList());
    }
    EXPECT_TRUE(linesSince().isEmpty()) << linesSince().join('|').toStdString();
}

// An option rebuilds from the rows read before, which still hold the opening greeting unless the
// check of an edit read them again: it is tried with an edit only.
INSTANTIATE_TEST_SUITE_P(
    Commands, OpeningGreetingDeletedTest,
    ::testing::Values(std::make_tuple("a name", "F2"), std::make_tuple("a name", "an option"), std::make_tuple("a name", "the tab"),
                      std::make_tuple("a name", "Load new tree"), std::make_tuple("the focus taken unseen", "F2"),
                      std::make_tuple("the focus taken unseen", "an option"), std::make_tuple("the focus taken unseen", "the tab"),
                      std::make_tuple("the focus taken unseen", "Load new tree"), std::make_tuple("no focus", "F2"),
                      std::make_tuple("no focus", "the tab"), std::make_tuple("no focus", "Load new tree")));

// A tree row or a list entry made current by code (no focus moves, as a screen reader may do it)
// while a name typed for an object another program deleted waits in its box: the pane's load
// checks it first, one message names the object, and the pane shows what the tree built anew
// shows (the list's entry, with the list in front), its page filled.
TEST_F(PaneEditThenListTest, ARowOrEntryMadeCurrentByCodeAfterTheEditedObjectWasDeletedShowsWhatExists)
{
    for (const bool fromTheList : {false, true}) {
        SCOPED_TRACE(fromTheList ? "a list entry" : "a tree row");
        // Each round types into an object of its own.
        const char* alias = fromTheList ? "supportch" : "salesch";
        const QString edited = handlerId(alias);
        const QString gone = QString("\"%1\" has been deleted by another program, so nothing was written for it. The tree now "
                                     "starts from \"Opening Greeting\".")
                                 .arg(fromTheList ? "Support" : "Sales");
        if (fromTheList) {
            activate();
            treeOrList()->setCurrentIndex(1);
            f.control<QComboBox>("cmbShowObjectType")->setCurrentIndex(CallHandlers);
            settle();
            clickEntry(listRow(alias));
            box = f.control<QLineEdit>("txtHandlerProfileDisplayName");
            bringToFront(box);
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, "Sales West");
            lines = updateLines().size();
            messages().clear();
        } else {
            typeWithoutLeaving({"1", "txtHandlerProfileDisplayName", "Sales West"});
        }
        ASSERT_EQ(shownObject(), edited);
        deleteWithItsLinks(edited);

        QString chosen;
        if (fromTheList) {
            const int entry = listRow("operatorch");
            list->setCurrentIndex(list->rows().index(entry, 1));
            chosen = entryId(entry);
        } else {
            select(row({"2"}));
        }
        settle();

        EXPECT_EQ(messages(), QStringList{gone});
        EXPECT_TRUE(linesSince().isEmpty()) << linesSince().join('|').toStdString();
        const QString shown = shownObject();
        EXPECT_EQ(shown, fromTheList ? chosen : objectId(grid().row()));
        const QString name = f.site.scalar("SELECT TextName FROM CallHandler WHERE CallHandlerObjectID = ?", {shown}).toText();
        EXPECT_FALSE(name.isEmpty());
        EXPECT_EQ(f.control<QLabel>("lblCurrentObjectDisplayName")->text(), name);
        EXPECT_EQ(box->text(), name);
        EXPECT_TRUE(f.control<QWidget>("tabInfoTab")->isEnabled());
    }
}

// A click into the list while another control has the focus shows the entry clicked, once: the
// marked entry, which the pane shows already, is not shown again on the way.
TEST_F(PaneEditThenListTest, AFirstClickIntoTheListShowsOnlyTheEntryClicked)
{
    activate();
    treeOrList()->setCurrentIndex(1);
    f.control<QComboBox>("cmbShowObjectType")->setCurrentIndex(CallHandlers);
    settle();
    clickEntry(listRow("operatorch"));
    auto* alias = f.control<QLineEdit>("txtHandlerProfileAlias");
    QTest::mouseClick(alias, Qt::LeftButton);
    ASSERT_TRUE(alias->hasFocus());
    paneLoads = 0;

    clickEntry(listRow("goodbyech"));

    EXPECT_EQ(paneLoads, 1);
    expectShown(handlerId("goodbyech"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}
