/*
 * Builds the main window: a tab widget with tree and grid pages on the left, a label over the
 * pane's tab row, and the menus. It then takes over the pages the subsystems build, placing each
 * at fixed twip positions. Form_Resize keeps those pages laid out by finding them by object name
 * and recomputing their sizes from the window's outer size. A change of tab, and any closing,
 * first settles an edit still pending in the property pane. Menu commands reach the parts through
 * MainWindowParts and do nothing when a part is absent.
 */
#include "mainwindow/frmMain.h"

#include "data/ProcessLifetime.h"
#include "data/SharedState.h"
#include "dialogs/DialogOperations.h"
#include "environment/EnvironmentOperations.h"
#include "pane/PaneOperations.h"
#include "runtime/ErrorHandling.h"
#include "runtime/SlotGuard.h"
#include "system/UrlOpener.h"
#include "widgets/FieldValidation.h"
#include "widgets/Named.h"
#include "widgets/Twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <array>

namespace {

// The client area the window opens with, and the smallest outer size the layout rule allows.
constexpr double kClientWidth = 11880;
constexpr double kClientHeight = 8310;
// Form_Resize grows the window back to these values when the measured outer size falls below
// either one.
constexpr double kMinimumWidth = 11280;
constexpr double kMinimumHeight = 8175;
// Borders and caption that an undecorated window (no window manager, offscreen) is taken to
// have, so that the rule's margins fit as they do on a decorated one.
constexpr double kFrameWidth = 120;
constexpr double kFrameHeight = 465;

} // namespace

// Builds only the window's own widgets; the tree, list, pane and references are put in later
// through the host methods.
frmMain::frmMain(SharedState& state, QWidget* parent)
    : QMainWindow(parent),
      m_state(state)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Treewright"));
    // The panes are measured for an 8-point face; a larger one would not fit their labels.
    QFont face = font();
    face.setPointSize(8);
    setFont(face);
    setCentralWidget(new QWidget(this));
    centralWidget()->setObjectName(QStringLiteral("clientArea"));

    // The layout rule looks this widget up by the name "TabTreeGrid", so renaming it here needs
    // the same change there.
    TabTreeGrid = named(new QTabWidget(centralWidget()), "TabTreeGrid");
    m_treeTab = new QWidget;
    m_gridTab = new QWidget;
    TabTreeGrid->addTab(m_treeTab, QStringLiteral("Tree View"));
    TabTreeGrid->addTab(m_gridTab, QStringLiteral("Grid View"));
    Twips::place(TabTreeGrid, 0, 120, 5235, 8055);
    // currentChanged fires for every change of page, including ShowTreeTab's and showTab's own
    // setCurrentIndex calls; TabTreeGrid_Click tells these apart through m_puttingTabBack.
    connectGuarded(m_state.prompts, TabTreeGrid, &QTabWidget::currentChanged, this,
                   [this](int index) { TabTreeGrid_Click(index); });

    Picture1 = named(new QWidget(centralWidget()), "Picture1");
    Twips::place(Picture1, 7650, 240, 4125, 195);
    lblCurrentObjectDisplayName = named(new QLabel(Picture1), "lblCurrentObjectDisplayName");
    Twips::place(lblCurrentObjectDisplayName, 60, 0, 3945, 195);

    buildMenus();
    // The height adds the menu bar's height, because the client area sits below the menu bar.
    resize(Twips::toPixelsX(kClientWidth, this), Twips::toPixelsY(kClientHeight, this) + menuBar()->sizeHint().height());
}

frmMain::~frmMain() = default;

void frmMain::host(QWidget* page, QWidget* into, double left, double top, double width, double height)
{
    // setParent hides the widget, so it has to be shown again once it is placed.
    page->setParent(into);
    Twips::place(page, left, top, width, height);
    page->show();
    // The picture label sits over the pane's tab row.
    Picture1->raise();
}

void frmMain::hostTreeView(QWidget* view)
{
    // The offsets are twips within the "Tree View" tab page.
    host(view, m_treeTab, 50, 600, 4875, 7335);
    view->setAccessibleName(QStringLiteral("Call flow tree"));
}

void frmMain::hostObjectList(QWidget* page)
{
    // The page spans its tab; the rule sizes the list inside it.
    auto* layout = new QVBoxLayout(m_gridTab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

void frmMain::hostPropertyPane(QWidget* pane)
{
    host(pane, centralWidget(), 5280, 150, 6570, 4575);
}

void frmMain::hostReferences(QWidget* panel)
{
    host(panel, centralWidget(), 5280, 4740, 6555, 3855);
}

void frmMain::buildMenus()
{
    // Items without a command here are shown disabled until the commands that fill them exist.
    auto disabledItem = [](QMenu* menu, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setEnabled(false);
        return a;
    };

    file = named(menuBar()->addMenu(QStringLiteral("&File")), "file");
    mnuViewLogs = named(file->addAction(QStringLiteral("&View Logs Directory")), "mnuViewLogs");
    connectGuarded(m_state.prompts, mnuViewLogs, &QAction::triggered, this, [this] { mnuViewLogs_Click(); });
    file->addSeparator();
    RefreshDatabase = named(file->addAction(QStringLiteral("&Refresh database")), "RefreshDatabase");
    RefreshDatabase->setShortcut(Qt::Key_F2);
    StartTreeWith = named(file->addMenu(QStringLiteral("&Load new tree starting with...")), "StartTreeWith");
    SearchForSubscriber = named(StartTreeWith->addAction(QStringLiteral("&Subscriber")), "SearchForSubscriber");
    CreateNewCallHandler = named(StartTreeWith->addAction(QStringLiteral("&Call Handler")), "CreateNewCallHandler");
    file->addSeparator();
    // A disabled action does not trigger, so its Delete shortcut has no effect for now.
    disabledItem(file, QStringLiteral("Delete selected object"))->setShortcut(QKeySequence::Delete);
    file->addSeparator();
    ExportTree = named(file->addAction(QStringLiteral("&Export tree information to file")), "ExportTree");
    disabledItem(file, QStringLiteral("Export handler details to file"));
    disabledItem(file, QStringLiteral("Export subscriber details to file"));
    file->addSeparator();
    disabledItem(file, QStringLiteral("Export selected tree to database"));
    disabledItem(file, QStringLiteral("Import audio text tree from database"));
    file->addSeparator();
    disabledItem(file, QStringLiteral("View Log File"));
    file->addSeparator();
    Exit = named(file->addAction(QStringLiteral("E&xit")), "Exit");
    connectGuarded(m_state.prompts, Exit, &QAction::triggered, this, [this] { Exit_Click(); });

    mnuOptions = named(menuBar()->addMenu(QStringLiteral("&Options")), "Options");
    // Each option is checkable and starts in the given state; displayOptions and treeCommandItems
    // hand these same actions to the tree.
    auto option = [this](const char* name, const QString& caption, bool checked) {
        QAction* a = named(mnuOptions->addAction(caption), name);
        a->setCheckable(true);
        a->setChecked(checked);
        return a;
    };
    ShowIgnoreKey = option("ShowIgnoreKey", QStringLiteral("Show \"Ignore Key\" links in tree"), true);
    ShowNoLeafs = option("ShowNoLeafs", QStringLiteral("Remove all \"Leaf\" links from tree"), false);
    ShowAfterMessageLinks = option("ShowAfterMessageLinks", QStringLiteral("Show \"After Message\" links in tree"), true);
    ShowAfterGreetingLinks = option("ShowAfterGreetingLinks", QStringLiteral("Show \"After Greeting\" links in tree"), false);
    ShowReferences = option("ShowReferences", QStringLiteral("Show references to selected object"), true);
    mnuOptions->addSeparator();
    ExpandAllNodes = named(mnuOptions->addAction(QStringLiteral("Expand all nodes")), "ExpandAllNodes");
    CollapseNodes = named(mnuOptions->addAction(QStringLiteral("Collapse all nodes")), "CollapseNodes");

    Extensions = named(menuBar()->addMenu(QStringLiteral("E&xtensions")), "Extensions");
    mnuFindExtension = named(Extensions->addAction(QStringLiteral("&Find extension in database")), "mnuFindExtension");
    mnuFindAvailable = named(Extensions->addAction(QStringLiteral("Show all &available extensions in range")), "mnuFindAvailable");
    connectGuarded(m_state.prompts, mnuFindAvailable, &QAction::triggered, this, [this] { mnuFindAvailable_Click(); });
    named(Extensions->addSeparator(), "seperator9");
    mnuTransferString = named(Extensions->addAction(QStringLiteral("Find a &transfer string")), "mnuTransferString");
    connectGuarded(m_state.prompts, mnuTransferString, &QAction::triggered, this, [this] { mnuTransferString_Click(); });
    mnuSchedules = named(Extensions->addAction(QStringLiteral("Schedules")), "mnuSchedules");
    // Stays hidden unless Form_Load finds "Schedules" among the arguments.
    mnuSchedules->setVisible(false);
    connectGuarded(m_state.prompts, mnuSchedules, &QAction::triggered, this, [this] { mnuSchedules_Click(); });

    Help = named(menuBar()->addMenu(QStringLiteral("&Help")), "Help");
    ShowHelp = named(Help->addAction(QStringLiteral("&Help")), "ShowHelp");
    named(Help->addSeparator(), "seperator33");
    HelpAbout = named(Help->addAction(QStringLiteral("&About Treewright")), "HelpAbout");
    mnuCheckForUpdatedVersion = named(Help->addAction(QStringLiteral("&Check for updated version")), "mnuCheckForUpdatedVersion");
    connectGuarded(m_state.prompts, ShowHelp, &QAction::triggered, this, [this] { ShowHelp_Click(); });
    connectGuarded(m_state.prompts, HelpAbout, &QAction::triggered, this, [this] { HelpAbout_Click(); });
    connectGuarded(m_state.prompts, mnuCheckForUpdatedVersion, &QAction::triggered, this,
                   [this] { mnuCheckForUpdatedVersion_Click(); });
}

void frmMain::ShowHelp_Click()
{
    if (m_parts.environment)
        m_parts.environment->showHelpWindow(this);
}

void frmMain::HelpAbout_Click()
{
    if (m_parts.environment)
        m_parts.environment->showAboutBox(this);
}

void frmMain::mnuCheckForUpdatedVersion_Click()
{
    if (!m_parts.environment)
        return;
    setBusy(true);
    // The pointer comes back also when the check fails.
    const auto restore = qScopeGuard([this] { setBusy(false); });
    m_parts.environment->CheckForUpdatedVersion();
}

TreeDisplayOptions frmMain::displayOptions() const
{
    // Only the four link options; ShowReferences is reached separately through
    // showReferencesOption.
    return {ShowIgnoreKey, ShowNoLeafs, ShowAfterMessageLinks, ShowAfterGreetingLinks};
}

TreeCommandItems frmMain::treeCommandItems() const
{
    return {ShowIgnoreKey, ShowNoLeafs,     ShowAfterMessageLinks, ShowAfterGreetingLinks, ExpandAllNodes,
            CollapseNodes, RefreshDatabase, SearchForSubscriber,   CreateNewCallHandler};
}

void frmMain::ShowTreeTab()
{
    // Index 0 is "Tree View" and index 1 is "Grid View", in the order the constructor adds them.
    TabTreeGrid->setCurrentIndex(0);
}

bool frmMain::GridViewInFront() const
{
    return TabTreeGrid->currentIndex() == 1;
}

bool frmMain::LeaveEditedField()
{
    return leaveEditedFieldFor(nullptr);
}

bool frmMain::leaveEditedFieldFor(QWidget* next)
{
    // Returns true when no pane is present, since there is then no edit to check.
    return !m_parts.pane || m_parts.pane->fieldValidation().leaveFocusedControl(this, next);
}

// For example, the user is on the tree (0) with an edit pending and clicks the grid (1). Once
// currentChanged(1) arrives, showTab(0) puts the tree back (its nested call returns early) and the
// edit is checked. If it is refused, the tree stays in front and m_shownTab stays 0; if it is
// accepted, showTab(1) brings the grid forward and m_shownTab becomes 1.
void frmMain::TabTreeGrid_Click(int index)
{
    if (m_puttingTabBack)
        return;
    // However the tab changed (a click, the wheel, a key, a screen reader, code), an edit typed
    // into the pane is checked before the other page shows anything there. The page the user saw
    // stays in front while it is checked, and stays there when the check refuses it.
    if (m_parts.pane && m_parts.pane->fieldValidation().editPending(this)) {
        showTab(m_shownTab);
        if (!leaveEditedFieldFor(TabTreeGrid->tabBar()))
            return;
        showTab(index);
    }
    m_shownTab = index;
    // The list come to the front gets the focus only where the window has it: its entry is shown
    // when the pane shows another object (a tree built anew meanwhile showed its root).
    if (index == 1 && m_parts.objectList)
        m_parts.objectList->showMarkedEntryUnlessShown();
}

void frmMain::showTab(int index)
{
    // The rollback clears the flag even when the nested TabTreeGrid_Click call throws.
    const QScopedValueRollback puttingBack(m_puttingTabBack, true);
    TabTreeGrid->setCurrentIndex(index);
}

void frmMain::setBusy(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

double frmMain::outerWidthTwips() const
{
    return Twips::outerWidth(this, kFrameWidth);
}

double frmMain::outerHeightTwips() const
{
    return Twips::outerHeight(this, kFrameHeight);
}

void frmMain::Form_Resize()
{
    // m_applyingLayout stops a nested run, since the resize below and each pane placement can
    // raise another resize event while the rule is still running.
    if (isMinimized() || m_applyingLayout)
        return;
    m_applyingLayout = true;
    // The layout rule works in single precision: its roundings decide where the panes end.
    float width = static_cast<float>(outerWidthTwips());
    float height = static_cast<float>(outerHeightTwips());
    // For example, an outer width of 11000 twips grows the window by 280 twips' worth of pixels,
    // and the rule goes on with 11280 even before the new size takes effect.
    if (width < kMinimumWidth || height < kMinimumHeight) {
        const int dw = width < kMinimumWidth ? Twips::toPixelsX(kMinimumWidth - width, this) : 0;
        const int dh = height < kMinimumHeight ? Twips::toPixelsY(kMinimumHeight - height, this) : 0;
        resize(this->width() + dw, this->height() + dh);
        width = std::max(width, static_cast<float>(kMinimumWidth));
        height = std::max(height, static_cast<float>(kMinimumHeight));
    }

    // The rule names the panes; a page that is not hosted (or lacks one of them) is passed over,
    // like every failing step of the rule.
    struct Pane {
        QWidget* widget;
        float left, top, width, height;
        void set(float l, float t, float w, float h) const
        {
            if (widget)
                Twips::place(widget, l, t, w, h);
        }
    };
    auto pane = [this](const char* name) {
        QWidget* w = findChild<QWidget*>(QString::fromLatin1(name));
        if (!w)
            return Pane{nullptr, 0, 0, 0, 0};
        const QRect g = w->geometry();
        return Pane{w, float(Twips::fromPixelsX(g.x(), this)), float(Twips::fromPixelsY(g.y(), this)),
                    float(Twips::fromPixelsX(g.width(), this)), float(Twips::fromPixelsY(g.height(), this))};
    };

    const Pane info = pane("tabInfoTab");
    // For example, a window 11880 twips wide with the pane's 6570-twip width gives infoLeft 5210,
    // so the tabs get 5110 and the tree and list get 5010.
    const float infoLeft = width - info.width - 100;
    info.set(infoLeft, info.top, info.width, info.height);
    const Pane links = pane("frameLinks");
    const float linksTop = info.height + 100;
    // For example, a pane 4575 twips high puts the links at 4675; with an outer height of 8310
    // they get 2935 twips, and each reference grid gets 2935/2 − 400 = 1067.5.
    const float linksHeight = height - linksTop - 700;
    links.set(infoLeft, linksTop, links.width, linksHeight);
    const Pane subscribers = pane("gridSubscriberReferences");
    const float gridHeight = linksHeight / 2 - 400;
    subscribers.set(subscribers.left, subscribers.top, subscribers.width, gridHeight);
    const float lowerTop = subscribers.top + gridHeight + 250;
    const Pane handlers = pane("gridCallHandlerReferences");
    handlers.set(handlers.left, lowerTop, handlers.width, gridHeight);
    const Pane label = pane("lblCallHandlerReferences");
    // The caption for the handler references sits 200 twips above its grid.
    label.set(label.left, lowerTop - 200, label.width, label.height);
    const Pane tabs = pane("TabTreeGrid");
    const float tabsHeight = height - 830;
    const float tabsWidth = infoLeft - 100;
    tabs.set(tabs.left, tabs.top, tabsWidth, tabsHeight);
    const Pane tree = pane("ATTree");
    tree.set(tree.left, tree.top, tabsWidth - 100, tabsHeight - 650);
    const Pane list = pane("gridObjects");
    // The list is the same width as the tree but 500 twips shorter.
    list.set(list.left, list.top, tabsWidth - 100, tabsHeight - 650 - 500);
    m_applyingLayout = false;
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The base class handles the event first; an error in the layout rule is reported and does not
    // stop the resize.
    guarded(m_state.prompts, [this] { Form_Resize(); });
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // The event is accepted before unloading, because shutDownWithEditChecked does not return.
    event->accept();
    guarded(m_state.prompts, [this] { Form_Unload(); });
}

void frmMain::Form_Unload()
{
    shutDownWithEditChecked();
}

void frmMain::shutDownWithEditChecked()
{
    // Closing asks nothing because every change is written already: an edit still in a box is
    // written (and logged before the trailer) or refused with its message, and the run ends.
    guarded(m_state.prompts, [this] {
        // The check is guarded on its own, so a failure there is reported and the shutdown below
        // still runs.
        if (m_parts.pane)
            m_parts.pane->fieldValidation().leaveFocusedControlClosing(this);
    });
    // The function is declared noreturn, which relies on ShutDownApplication ending the process.
    ShutDownApplication(m_state);
}

void frmMain::mnuViewLogs_Click()
{
    // The change log's folder, in the desktop's file manager.
    const QString logs = m_state.environment.programFolder.file(QStringLiteral("logs"));
    // The logs folder under the program folder, opened as a file URL.
    m_state.environment.urlOpener.openUrl(QUrl::fromLocalFile(logs).toString());
}

void frmMain::mnuSchedules_Click()
{
    // With no dialogs part present, the menu item does nothing.
    if (m_parts.dialogs)
        m_parts.dialogs->frmSchedules();
}

void frmMain::mnuFindAvailable_Click()
{
    if (m_parts.dialogs)
        m_parts.dialogs->frmAvailableExtensions();
}

void frmMain::mnuTransferString_Click()
{
    if (m_parts.dialogs)
        m_parts.dialogs->frmFindTransferString();
}

void frmMain::Exit_Click()
{
    // The Exit item uses the same path as closing the window, so a pending edit is settled the
    // same way.
    shutDownWithEditChecked();
}
