#include "actions/ActionEditing.h"
#include "actions/ActionsFixture.h"
#include "actions/LinkPopUpMenu.h"
#include "dialogs/HandlerCreation.h"
#include "fakes/ScriptedDialogs.h"
#include "fixtures/PaneFixture.h"
#include "tree/ObjectListPage.h"
#include "tree/TreeRowModel.h"
#include "widgets/BoundGrid.h"
#include "widgets/OutlineGrid.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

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

    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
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
                          "(SELECT TextName FROM CallHandler WHERE CallHandlerObjectID = ?1))",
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
    // Another program deletes a subscriber (and its own handler) or a call handler, with their
    // extensions; nothing links to them.
    const auto deleteFromTheDatabase = [&](const QString& handler) {
        const Variant subscriber = f.site.scalar("SELECT RecipientObjectID FROM CallHandler WHERE CallHandlerObjectID = ? AND "
                                                 "IsPrimary = 1",
                                                 {handler});
        f.site.execute("DELETE FROM DTMFAccessID WHERE ParentObjectID IN (?, ?)", {handler, subscriber});
        f.site.execute("DELETE FROM Subscriber WHERE SubscriberObjectID = ?", {subscriber});
        f.site.execute("DELETE FROM GlobalSubscriber WHERE SubscriberObjectID = ?", {subscriber});
        f.site.execute("DELETE FROM CallHandler WHERE CallHandlerObjectID = ?", {handler});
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
