/*
 * Hosts the five object pages (subscriber, call handler, interviewer, leaf, directory handler) in
 * one tab control, and shows exactly one of them for the node type of the tree's chosen row. Each
 * page's section attaches itself through SectionAttachment; loadObject clears it and then has it
 * load the object. The m_loading counter, raised by LoadScope, marks a load in progress. While it
 * is up, editors' handlers write nothing and clearPage is skipped, and a row change that arrives
 * then is parked in m_pendingLoad and run once the counter is back to zero. m_objectsShown counts
 * loads and blankings, which lets leaveEditedField tell whether checking a typed field made the
 * pane show something else.
 */
#include "pane/PropertyPane.h"

#include "data/RegistryAPI.h"
#include "data/SharedState.h"
#include "greetings/GreetingOperations.h"
#include "pane/CallHandlerPage.h"
#include "pane/DirectoryHandlerPage.h"
#include "pane/InterviewerPage.h"
#include "pane/InterviewerSection.h"
#include "pane/LeafPage.h"
#include "pane/PaneSection.h"
#include "pane/SubscriberPage.h"
#include "pane/SubscriberSection.h"
#include "pane/TransferRuleTab.h"
#include "pane/WebAdministration.h"
#include "runtime/ErrorHandling.h"
#include "runtime/SlotGuard.h"
#include "tree/TreeOperations.h"
#include "widgets/FieldValidation.h"
#include "widgets/SonotropeCtrl.h"
#include "widgets/Twips.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Per media control: its object name and the file name of its temporary recording.
struct MediaControlSlot {
    const char* key;
    const char* tempFile;
};

// In the order the start-up creates them.
const std::array<MediaControlSlot, PaneOperations::MediaControlCount> kMediaControls = {{
    {"SotrHandlerGreeting", "TempHandlerWavFile.wav"},
    {"SotrsubscriberGreeting", "TempSubscriberWavFile.wav"},
    {"SotrInterviewerQuestion", "TempInterviewerWavFile.wav"},
}};

// The enum's value is the index: HandlerGreetings is 0, InterviewerQuestions is 2.
size_t slotOf(PaneOperations::MediaControl which)
{
    return static_cast<size_t>(which);
}

// The layout has no margins, so the page fills its frame and belongs to it from then on.
void fill(QWidget* frame, QWidget* page)
{
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

// Holds off the drawing of some widgets for its extent; each is drawn whole at its end.
class HeldPainting {
public:
    // Holds only widgets that are drawing now, and skips null ones. A widget held already by an
    // enclosing hold is left alone, so only the outermost hold turns its drawing back on.
    explicit HeldPainting(std::initializer_list<QWidget*> widgets)
    {
        for (QWidget* widget : widgets)
            if (widget && widget->updatesEnabled()) {
                widget->setUpdatesEnabled(false);
                m_held.emplace_back(widget);
            }
    }
    ~HeldPainting()
    {
        for (const QPointer<QWidget>& widget : m_held)
            if (widget)
                widget->setUpdatesEnabled(true);
    }
    HeldPainting(const HeldPainting&) = delete;
    HeldPainting& operator=(const HeldPainting&) = delete;

private:
    // Guarded pointers: a widget destroyed during the hold is skipped at the end.
    std::vector<QPointer<QWidget>> m_held;
};

const QString kIntegrations = QStringLiteral("Software\\Halvane\\QLM\\1.0\\initialization\\integrations\\");

} // namespace

// A counter, not a flag, so nested scopes stack. The load stays marked until the outermost scope
// ends.
PropertyPane::LoadScope::LoadScope(PropertyPane& pane)
    : m_pane(pane)
{
    ++m_pane.m_loading;
}

PropertyPane::LoadScope::~LoadScope()
{
    --m_pane.m_loading;
}

// The directory handler page sits in the control's extra page, not in a framed tab like the other
// four. Every tab Click is wired through connectGuarded with the user prompts.
PropertyPane::PropertyPane(SharedState& state, QWidget* parent)
    : FramedTabs("tabInfoTab", "frameMainTab",
                 {QStringLiteral("Subscriber"), QStringLiteral("Call Handler"), QStringLiteral("Interviewer"),
                  QStringLiteral("Leaf"), QStringLiteral("Directory Handler")},
                 4, parent),
      m_state(state),
      m_fieldValidation(new FieldValidation(state.prompts, this))
{
    m_subscriber = new SubscriberPage;
    fill(frame(SubscriberTab), m_subscriber);
    m_callHandler = new CallHandlerPage;
    fill(frame(CallHandlerTab), m_callHandler);
    m_interviewer = new InterviewerPage;
    fill(frame(InterviewerTab), m_interviewer);
    m_leaf = new LeafPage;
    fill(frame(LeafTab), m_leaf);
    m_directoryHandler = new DirectoryHandlerPage;
    fill(extraPage(DirectoryHandlerTab), m_directoryHandler);

    UserPrompts& prompts = m_state.prompts;
    connectGuarded(prompts, this, &FramedTabs::Click, this, [this](int previous) { tabInfoTab_Click(previous); });
    connectGuarded(prompts, m_callHandler->tabHandlerInfo, &FramedTabs::Click, this,
                   [this](int previous) { m_callHandler->tabHandlerInfo_Click(previous); });
    connectGuarded(prompts, m_callHandler->tabHandlerTransferInfo, &FramedTabs::Click, this,
                   [this](int previous) { m_callHandler->tabHandlerTransferInfo_Click(previous); });
    connectGuarded(prompts, m_subscriber->tabSubscriberDetails, &FramedTabs::Click, this,
                   [this](int previous) { m_subscriber->tabSubscriberDetails_Click(previous); });
    connectGuarded(prompts, m_interviewer->tabInterviewerInfo, &FramedTabs::Click, this,
                   [this](int previous) { m_interviewer->tabInterviewerInfo_Click(previous); });

    auto* web = new WebAdministration(state, *this, this);
    web->connectTo(m_callHandler->lblSACallHandlerJump, &WebAdministration::lblSACallHandlerJump_Click);
    web->connectTo(m_interviewer->lblSAInterviewerJump, &WebAdministration::lblSAInterviewerJump_Click);
    web->connectTo(m_directoryHandler->lblSADirectoryHandlerJump, &WebAdministration::lblSADirectoryHandlerJump_Click);
    web->connectTo(m_subscriber->lblSASubscriberJump, &WebAdministration::lblSASubscriberJump_Click);
}

PropertyPane::~PropertyPane() = default;

// Maps node types to tabs: 1 and 99 give the subscriber tab, 0 and 97 the leaf tab, and an unknown
// type such as 2 gives -1.
int PropertyPane::tabOf(qint16 nodeType)
{
    switch (nodeType) {
    case 1:
    case 99:
        return SubscriberTab;
    case 3:
    case 98:
        return CallHandlerTab;
    case 5:
        return InterviewerTab;
    case 0:
    case 97:
        return LeafTab;
    case 6:
        return DirectoryHandlerTab;
    default:
        return -1;
    }
}

bool PropertyPane::ShowNodeTypeTab(qint16 nodeType)
{
    const int tab = tabOf(nodeType);
    if (tab < 0)
        return false;
    // When the check rebuilt the tree, the pane already shows what exists. It is left so, and true
    // still tells the caller that the type has a page.
    if (!leaveEditedField())
        return true;
    // The page comes to the front emptied and is drawn so at once: until its object is loaded,
    // the screen shows neither the object shown before nor what this page showed last time.
    clearPage(Tab(tab));
    setEnabled(true);
    // The tab comes to the front before the others go, so the control never passes through a
    // state with no visible tab.
    setTabVisible(tab, true);
    // Hides every other tab, so exactly one is visible.
    for (int i = 0; i < count(); ++i)
        setTabVisible(i, i == tab);
    setCurrentIndex(tab);
    // Draws now rather than at the next event pass, so the emptied page shows before the load
    // starts.
    repaint();
    if (lblCurrentObjectDisplayName)
        lblCurrentObjectDisplayName->repaint();
    return true;
}

void PropertyPane::ShowNoObject()
{
    // Nothing of the object shown before stays on the screen, and no box of it keeps the focus
    // for an edit that has nowhere to go.
    if (QWidget* focus = window()->focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    // Counts as a change of what is shown, so a leaveEditedField whose check led here returns
    // false.
    ++m_objectsShown;
    stopMediaControls();
    clearPage(Tab(currentIndex()));
    setEnabled(false);
}

void PropertyPane::clearPage(Tab tab)
{
    // A load in progress (waiting on a message box) holds the pane undrawn, and the load that
    // waits for it clears the page itself.
    if (m_loading > 0)
        return;
    // Marks the clear as a load, so the handlers of the emptied boxes write nothing back.
    const LoadScope load(*this);
    runStepSilently([&] { setCurrentObjectName(QString()); });
    // A tab with no section attached has nothing to clear, except the leaf tab, whose action box
    // is emptied directly.
    if (PaneSection* section = m_sections[size_t(tab)])
        runStepSilently([&] { section->clear(); });
    else if (tab == LeafTab)
        runStepSilently([&] { m_leaf->txtLeafAction->clear(); });
    m_fieldValidation->shownAnew(window());
}

// Compares load counts around the check. If the count is 7 before and the check rebuilds the tree
// and shows a load or a blank page, it is 8 after, and the result is false.
bool PropertyPane::leaveEditedField()
{
    // Whatever asked for the load (a row or an entry chosen by a screen reader, say) took no
    // focus from the box: what the user typed there is checked before it is replaced. A refusal
    // has shown its message; the load goes on, as the row it shows is chosen already.
    if (m_loading > 0)
        return true;
    const int shown = m_objectsShown;
    m_fieldValidation->leaveFocusedControl(window(), nullptr);
    // The check found its object deleted by another program and showed what exists instead.
    return m_objectsShown == shown;
}

// Registers the section for its tab while this object lives; the destructor removes it.
PropertyPane::SectionAttachment::SectionAttachment(PropertyPane& pane, Tab tab, PaneSection& section)
    : m_pane(pane),
      m_tab(tab)
{
    m_pane.setSection(m_tab, &section);
}

PropertyPane::SectionAttachment::~SectionAttachment()
{
    m_pane.setSection(m_tab, nullptr);
}

void PropertyPane::setGreetingOperations(GreetingOperations* greetings)
{
    m_callHandler->setGreetingOperations(greetings);
    m_subscriber->setGreetingOperations(greetings);
    // Old connections go first, so a replaced editor is no longer called. A null editor leaves the
    // two greeting tabs with no handler.
    disconnect(m_greetingTabClick);
    disconnect(m_subscriberGreetingTabClick);
    if (!greetings)
        return;
    m_greetingTabClick = connectGuarded(m_state.prompts, m_callHandler->tabHandlerGreetingInfo, &FramedTabs::Click, this,
                                        [greetings](int previous) { greetings->tabHandlerGreetingInfo_Click(previous); });
    m_subscriberGreetingTabClick = connectGuarded(m_state.prompts, m_subscriber->tabSubscriberGreetings, &FramedTabs::Click, this,
                                                  [greetings](int previous) { greetings->tabSubscriberGreetings_Click(previous); });
}

void PropertyPane::setCurrentObjectName(const QString& name)
{
    if (lblCurrentObjectDisplayName)
        lblCurrentObjectDisplayName->setText(name);
}

void PropertyPane::tabInfoTab_Click(int)
{
    showSelectedFrame();
}

// Skips controls not yet created, and stops each in a step of its own.
void PropertyPane::stopMediaControls()
{
    for (SonotropeCtrl* control : m_mediaControls)
        runStepSilently([&] {
            if (control)
                control->StopSound();
        });
}

void PropertyPane::loadSection(Tab tab, const QString& strObjectID, bool stopFirst)
{
    if (stopFirst)
        stopMediaControls();
    PaneSection* section = m_sections[size_t(tab)];
    if (!section)
        return;
    // Clearing before loading means any field the load does not set shows empty, not the previous
    // object's value. A Null owner is one such case.
    runStepSilently([&] { section->clear(); });
    runStepSilently([&] { section->load(strObjectID); });
    // What the page now shows is what its edits are checked against.
    const QString shown = section->shownObjectID();
    // A load that found nothing leaves the id empty, and no page is marked as shown.
    if (!shown.isEmpty())
        m_state.cache.markPageShown(tab == SubscriberTab    ? RecordsetCache::ShownPage::Subscriber
                                    : tab == CallHandlerTab ? RecordsetCache::ShownPage::CallHandler
                                    : tab == InterviewerTab ? RecordsetCache::ShownPage::InterviewHandler
                                                            : RecordsetCache::ShownPage::DirectoryHandler,
                                    shown);
}

void PropertyPane::ReloadInterviewQuestions()
{
    // Marked as a load, so the selection changes the refill causes write nothing. Nothing happens
    // when no interviewer section is attached.
    const LoadScope load(*this);
    if (auto* section = dynamic_cast<InterviewerSection*>(m_sections[InterviewerTab]))
        section->reloadQuestions();
}

void PropertyPane::loadLeaf(const QString& action)
{
    runStepSilently([&] {
        if (lblCurrentObjectDisplayName)
            lblCurrentObjectDisplayName->clear();
    });
    stopMediaControls();
    runStepSilently([&] { m_leaf->txtLeafAction->setText(action); });
}

void PropertyPane::LoadTabInfo(const QString& strObjectID, qint16 iObjectType)
{
    // Row changes caused by expanding the whole tree are ignored.
    if (m_tree && m_tree->ExpandAllInProgress())
        return;
    // A row change that arrives while a load waits on a message box (whose event loop runs) is
    // loaded after it: the page never shows the fields of two objects.
    if (m_loading > 0) {
        // Only the latest row is kept: of several changes during one wait, only the last gets
        // loaded.
        m_pendingLoad = PendingLoad{strObjectID, iObjectType};
        return;
    }
    if (!leaveEditedField())
        return;
    loadObject(strObjectID, iObjectType);
    runPendingLoad();
}

// Loops because a parked load may itself wait on a message box and park another. It stops whenever
// a load is still marked.
void PropertyPane::runPendingLoad()
{
    while (m_pendingLoad && m_loading == 0) {
        const PendingLoad next = *std::exchange(m_pendingLoad, std::nullopt);
        loadObject(next.strObjectID, next.iObjectType);
    }
}

void PropertyPane::loadObject(const QString& strObjectID, qint16 iObjectType)
{
    const LoadScope load(*this);
    // Counts the load, so a field check that caused it is seen to have changed the page.
    ++m_objectsShown;
    setEnabled(true);
    // Paint events run during a load (the greetings', the message boxes'); the pane and its
    // header keep what the screen showed until every value is in, never a half-filled page.
    const HeldPainting held({this, lblCurrentObjectDisplayName});
    switch (iObjectType) {
    case 1:
    case 99:
        loadSection(SubscriberTab, strObjectID, true);
        break;
    case 3:
    case 98:
        loadSection(CallHandlerTab, strObjectID, true);
        break;
    case 5:
        loadSection(InterviewerTab, strObjectID, true);
        break;
    case 6:
        // Its section stops the media controls itself, once the handler is found.
        loadSection(DirectoryHandlerTab, strObjectID, false);
        break;
    case 0: {
        // The row text is the child alias, ": " and what the link does; the action is the part
        // after the first colon (a text without one is shown whole).
        QString text;
        // Example: the row text "3: Hang up" has its colon at 1, and mid(2) trimmed gives "Hang
        // up". With no colon, indexOf gives -1 and mid(0) is the whole text.
        runStepSilently([&] {
            if (m_currentRowText)
                text = m_currentRowText();
        });
        const int colon = text.indexOf(QLatin1Char(':'));
        loadLeaf(text.mid(colon + 1).trimmed());
        break;
    }
    case 97:
        loadLeaf(QStringLiteral(" Invalid Link!"));
        break;
    default:
        runStepSilently([&] {
            if (lblCurrentObjectDisplayName)
                lblCurrentObjectDisplayName->clear();
        });
        m_state.prompts.msgBox(QStringLiteral("Error: Illegal node type in LoadTabInfo function"));
        break;
    }
    // Whatever the switch showed, the pane's field checks start again from the values now in the
    // boxes.
    m_fieldValidation->shownAnew(window());
    emit objectLoaded(strObjectID, iObjectType);
}

// A load asked for while the lists were being filled ran into the load mark and was parked; it is
// run here.
void PropertyPane::PopulateControls()
{
    fillFixedLists();
    runPendingLoad();
}

void PropertyPane::fillFixedLists()
{
    SharedState& s = m_state;
    const StepErrors errors(QStringLiteral("Error in PopulateControls: "));
    // Each step reports a failure with the prefix and goes on with the next step.
    auto step = [&](auto&& body) { runStep(s.prompts, errors, body); };
    // Choosing the lists' first items is no edit of any object: their handlers apply what they
    // show but write nothing while a load is marked.
    const LoadScope load(*this);

    step([&] { m_subscriber->cmbSubscriberTransferType->setCurrentIndex(0); });
    for (TransferRuleTab* rule : m_callHandler->transferRule)
        step([&] { rule->transferType->setCurrentIndex(0); });

    Recordset& schedules = s.cache.rsSchedule;
    bool none = false;
    step([&] { none = schedules.recordCount() == 0; });
    if (none) {
        s.prompts.msgBox(QStringLiteral("No schedules are defined on the local Talvo server!"));
    } else {
        // A schedule whose name cannot be read is reported and left out; the others still come.
        bool more = runStep(s.prompts, errors, [&] { schedules.moveFirst(); });
        // A failed move ends the loop, so a recordset that cannot advance never loops forever.
        while (more && !schedules.isEOF()) {
            step([&] {
                const QString name = schedules.field(QStringLiteral("DisplayName")).toText();
                m_callHandler->cmbHandlerProfileSchedule->addItem(name);
                m_subscriber->cmbSubscriberProfileSchedule->addItem(name);
            });
            more = runStep(s.prompts, errors, [&] { schedules.moveNext(); });
        }
    }
    // No schedule is selected until an object's load sets one.
    for (QComboBox* list : {m_callHandler->cmbHandlerProfileSchedule, m_subscriber->cmbSubscriberProfileSchedule})
        list->setCurrentIndex(-1);

    // A missing value gives an empty default language.
    step([&] {
        s.DefaultTUILanguage =
            QueryRegistryValue(s.registry, HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Halvane\\Sorvic Setup\\1.0\\Properties"),
                               QStringLiteral("TUILanguageDefault"), RegistryType::Text, QString())
                .textOrEmpty();
    });

    // Two empty names first, so both indexes exist even when the registry reads fail.
    s.SwitchNames = QStringList{QString(), QString()};
    step([&] {
        s.SwitchNames[0] = QueryRegistryValue(s.registry, HKEY_LOCAL_MACHINE, kIntegrations + QStringLiteral("integration1"),
                                              QStringLiteral("DisplayName"), RegistryType::Text, QString())
                               .textOrEmpty();
    });
    step([&] {
        if (!RegKeyExists(s.registry, HKEY_LOCAL_MACHINE, kIntegrations + QStringLiteral("integration1")))
            return;
        s.SwitchNames.append(QString());
        s.SwitchNames[1] = QueryRegistryValue(s.registry, HKEY_LOCAL_MACHINE, kIntegrations + QStringLiteral("integration2"),
                                              QStringLiteral("DisplayName"), RegistryType::Text, QString())
                               .textOrEmpty();
    });
}

void PropertyPane::ShowDirectoryHandlerTabs()
{
    m_directoryHandler->setTabVisible(1, false);
    m_directoryHandler->setTabVisible(2, true);
}

void PropertyPane::CreateMediaControl(MediaControl which)
{
    // The frames are listed in enum order, matching kMediaControls, so one index picks the name,
    // file and frame.
    const MediaControlSlot& slot = kMediaControls[slotOf(which)];
    QGroupBox* frames[] = {m_callHandler->frameSonotropeHandlerGreeting, m_subscriber->frameSonotropeSubscriberGreeting,
                           m_interviewer->frameSonotropeInterviewQuestions};
    QGroupBox* frame = frames[slotOf(which)];
    auto* control = new SonotropeCtrl(m_state.environment.audioDevices(), frame);
    control->setObjectName(QString::fromLatin1(slot.key));
    m_mediaControls[slotOf(which)] = control;
    // Positioned in twips converted to this widget's pixels, so the offset follows the screen's
    // resolution.
    control->move(Twips::toPixelsX(370, this), Twips::toPixelsY(175, this));
    control->setSoundFile(QString());
    control->setTempRecordingFile(m_state.environment.programFolder.file(QString::fromLatin1(slot.tempFile)));
    control->setControlActive(-1);
    control->setInPlaceMode(-1);
    control->setVisible(true);
    // Listeners run after the control is stored, so mediaControl(which) already returns it inside
    // them.
    for (const MediaControlListener& listener : m_mediaControlListeners)
        listener(which, *control);
}

SonotropeCtrl* PropertyPane::mediaControl(MediaControl which) const
{
    return m_mediaControls[slotOf(which)];
}

void PropertyPane::addMediaControlListener(MediaControlListener listener)
{
    m_mediaControlListeners.push_back(std::move(listener));
}

GreetingPageControls PropertyPane::handlerGreetingControls() const
{
    return m_callHandler->greetingControls();
}

GreetingPageControls PropertyPane::subscriberGreetingControls() const
{
    return m_subscriber->greetingControls();
}

HandlerTransferControls PropertyPane::handlerTransferControls() const
{
    return m_callHandler->transferControls();
}

TransferRuleControls PropertyPane::subscriberTransferControls() const
{
    return m_subscriber->transferRule->controls();
}

ProfileControls PropertyPane::profileControls() const
{
    const CallHandlerPage& ch = *m_callHandler;
    const SubscriberPage& sub = *m_subscriber;
    const InterviewerPage& ih = *m_interviewer;
    const DirectoryHandlerPage& dh = *m_directoryHandler;
    ProfileControls c;
    c.txtHandlerProfileDisplayName = ch.txtHandlerProfileDisplayName;
    c.txtHandlerProfileExtension = ch.txtHandlerProfileExtension;
    c.cmbHandlerProfileSchedule = ch.cmbHandlerProfileSchedule;
    c.txtHandlerProfileOwner = ch.txtHandlerProfileOwner;
    c.cmdHandlerChangeOwner = ch.cmdHandlerChangeOwner;
    c.txtHandlerMessagesRecipient = ch.txtHandlerMessagesRecipient;
    c.cmdHandlerMessagesChangeRecipient = ch.cmdHandlerMessagesChangeRecipient;
    c.txtHandlerMessagesMaxMessageLength = ch.txtHandlerMessagesMaxMessageLength;
    c.chkHandlerMessagesCanEditMessages = ch.chkHandlerMessagesCanEditMessages;
    c.cmbHandlerMessagesCanMarkUrgent = ch.cmbHandlerMessagesCanMarkUrgent;
    c.txtSubscriberProfileExtension = sub.txtSubscriberProfileExtension;
    c.cmbSubscriberProfileSchedule = sub.cmbSubscriberProfileSchedule;
    c.txtSubscriberMessagesMaxMessageLength = sub.txtSubscriberMessagesMaxMessageLength;
    c.chkSubscriberMessagesCanEditMessages = sub.chkSubscriberMessagesCanEditMessages;
    c.cmbSubscriberMessagesCanMarkUrgent = sub.cmbSubscriberMessagesCanMarkUrgent;
    c.txtInterviewerDisplayName = ih.txtInterviewerDisplayName;
    c.txtInterviewerExtension = ih.txtInterviewerExtension;
    c.txtInterviewerOwner = ih.txtInterviewerOwner;
    c.cmdInterviewerProfileSetOwner = ih.cmdInterviewerProfileSetOwner;
    c.txtInterviewerRecipient = ih.txtInterviewerRecipient;
    c.cmdInterviewerProfileSetRecipient = ih.cmdInterviewerProfileSetRecipient;
    c.txtDirectoryHandlerDisplayName = dh.txtDirectoryHandlerDisplayName;
    c.txtDirectoryHandlerExtension = dh.txtDirectoryHandlerExtension;
    return c;
}

// Looks the selector up among five fixed names; any other text, whatever its case, gives null.
QLineEdit* PropertyPane::linkBox(const QString& selector) const
{
    const std::pair<const char*, QLineEdit*> boxes[] = {
        {"IntAM", m_interviewer->txtInterviewerAfterMessageAction},
        {"DirExit", m_directoryHandler->txtDirectoryHandlerExitAction},
        {"DirNoInputExit", m_directoryHandler->txtDirectoryHandlerNoInputExitAction},
        {"DirNoSelectionExit", m_directoryHandler->txtDirectoryHandlerNoSelectionExitAction},
        {"DirZeroExit", m_directoryHandler->txtDirectoryHandlerZeroExitAction},
    };
    for (const auto& [s, box] : boxes)
        if (selector == QLatin1String(s))
            return box;
    return nullptr;
}

std::vector<ChooseActionButton> PropertyPane::chooseActionButtons() const
{
    using Link = ChooseActionLink;
    std::vector<ChooseActionButton> buttons;
    const GreetingPageControls handler = handlerGreetingControls();
    const GreetingPageControls subscriber = subscriberGreetingControls();
    // For each greeting index, the call handler's button comes before the subscriber's. The eight
    // single-link buttons follow, giving 2 × GreetingCount + 8 in all.
    for (int i = 0; i < GreetingCount; ++i) {
        buttons.push_back({handler.greetings[size_t(i)].changeAfterGreeting, Link::HandlerGreeting, i});
        buttons.push_back({subscriber.greetings[size_t(i)].changeAfterGreeting, Link::SubscriberGreeting, i});
    }
    buttons.insert(buttons.end(), {{m_callHandler->cmdHandlerSetAfterMessageAction, Link::HandlerAfterMessage},
                                   {m_subscriber->cmdSubscriberMessagesChangeAfterMessageAction, Link::SubscriberAfterMessage},
                                   {m_subscriber->cmdSubscriberConversationExitAction, Link::SubscriberExit},
                                   {m_interviewer->cmdInterviewerProfileChangeAfterMessageAction, Link::InterviewerAfterMessage},
                                   {m_directoryHandler->cmdDirectoryHandlerSetExit, Link::DirectoryExit},
                                   {m_directoryHandler->cmdDirectoryHandlerSetNoInputExit, Link::DirectoryNoInputExit},
                                   {m_directoryHandler->cmdDirectoryHandlerSetNoSelectionExit, Link::DirectoryNoSelectionExit},
                                   {m_directoryHandler->cmdDirectoryHandlerSetZeroExit, Link::DirectoryZeroExit}});
    return buttons;
}

InterviewQuestionControls PropertyPane::interviewQuestionControls() const
{
    return m_interviewer->questionControls();
}

QString PropertyPane::ShownCallHandlerID(EditorPage page) const
{
    // Any page value other than CallHandler reads the subscriber tab.
    return shownObjectID(page == EditorPage::CallHandler ? CallHandlerTab : SubscriberTab);
}

QString PropertyPane::ShownSubscriberID() const
{
    const auto* section = dynamic_cast<const SubscriberSection*>(m_sections[SubscriberTab]);
    // Empty unless the subscriber tab is in front and has a section attached.
    return section && currentIndex() == SubscriberTab ? section->shownSubscriberID() : QString();
}

bool PropertyPane::ShownObject(QString& strObjectID, qint16& iObjectType) const
{
    // For example, tab 2 gives type 5. The leaf tab, or no current tab (-1), gives false.
    static constexpr qint16 kNodeTypes[] = {1, 3, 5, -1, 6}; // by Tab; a leaf is no object
    const int tab = currentIndex();
    if (tab < 0 || tab >= int(std::size(kNodeTypes)) || kNodeTypes[tab] < 0)
        return false;
    strObjectID = shownObjectID(Tab(tab));
    iObjectType = kNodeTypes[tab];
    return !strObjectID.isEmpty();
}

QString PropertyPane::ShownObjectName() const
{
    QString id;
    qint16 type = 0;
    // The label's text is returned only when the page in front shows an object; otherwise it is
    // empty.
    return ShownObject(id, type) && lblCurrentObjectDisplayName ? lblCurrentObjectDisplayName->text() : QString();
}

QString PropertyPane::shownObjectID(Tab tab) const
{
    // A page no longer in front shows nothing to act on: what it still holds is of an object the
    // pane has left (another program may have deleted it since).
    const PaneSection* section = m_sections[size_t(tab)];
    // Empty also when no section is attached to the tab.
    return section && currentIndex() == tab ? section->shownObjectID() : QString();
}
