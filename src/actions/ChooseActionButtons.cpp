/*
 * Opens the action popup from one of ten pane buttons, each standing for one link stored on the
 * object the pane shows: a greeting's after-greeting action, an after-message action, a directory
 * handler's exits or a subscriber's exit. kMembers holds what the buttons differ in. click looks
 * up the button's row, readLink finds the link's record and reads its four stored values, and
 * markStoredLink checks the popup item that matches them. Before the popup opens, the popup state
 * is told the link came from the pane, so its commands act on this link and not on the tree's row.
 */
#include "actions/ChooseActionButtons.h"

#include "actions/LinkPopUpMenu.h"
#include "actions/LinkPopUpState.h"
#include "actions/LinkRefresh.h"
#include "data/LinkKinds.h"
#include "data/SharedState.h"
#include "data/StoredValues.h"
#include "db/RecordsetSpot.h"
#include "pane/PaneOperations.h"
#include "runtime/ErrorHandling.h"
#include "runtime/SlotGuard.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <array>

namespace {

// The call handler table's key column, used both to find the shown handler and to look up a link's
// destination.
const QString kCallHandlerObjectID = QStringLiteral("CallHandlerObjectID");

// Where a button's link is stored.
enum class Source { Greeting, CallHandler, Interviewer, Subscriber, DirectoryHandler };

} // namespace

// One row of kMembers: readLink reads the source, page and prefix, errorsOf the error fields, and
// markStoredLink the flags.
struct ChooseActionButtons::Member {
    Button button;
    const char* handler; // the Click handler's name, for the error texts
    // The link's name as the popup state and its commands know it, passed on as the ChosenLink's
    // selector.
    const char* selector;
    Source source;
    EditorPage page;    // greetings and the after-message link of a call handler
    const char* prefix; // the link's column prefix; none for a greeting
    bool takeMessage;   // "Take Message" shown (a greeting) or recognised (action 4)
    bool takeMessageShown;
    bool typeOneLookedUp;  // a stored type 1 names a call handler as 3 does
    bool unsetOpensAtOnce; // a Null action opens the popup with nothing marked
    bool procedureErrors;  // errors in the "(error):" form of a procedure of frmMain
    // Read only when procedureErrors is false, which is why the directory exits leave it empty.
    const char* errorPrefix;
};

// A link's four values as its record stores them, in this order: action, conversation name,
// destination type, destination id; kept as variants so a Null action can be told apart.
struct ChooseActionButtons::Stored {
    Variant action;
    Variant conversation;
    Variant objectType;
    Variant objectId;
};

namespace {

using B = ChooseActionButtons::Button;

// What the ten buttons differ in.
const std::array<ChooseActionButtons::Member, 10> kMembers = {{
    {B::HandlerGreeting, "cmdHandlerGreetingChangeAfterGreetingAction", "AG", Source::Greeting, EditorPage::CallHandler, "", true,
     true, true, false, false, "Error in cmdHandlerGreetingChangeAfterGreetingAction:"},
    {B::SubscriberGreeting, "cmdSubscriberGreetingChangeAfterGreetingAction", "AG", Source::Greeting, EditorPage::Subscriber, "",
     true, true, false, false, false, "Error in cmbSubscriberChangeAfterGreetingAction:"},
    {B::HandlerAfterMessage, "cmdHandlerSetAfterMessageAction", "AM", Source::CallHandler, EditorPage::CallHandler, "AfterMessage",
     false, false, false, false, false, "Error in cmdHandlerSetAfterMessageAction:"},
    {B::SubscriberAfterMessage, "cmdSubscriberMessagesChangeAfterMessageAction", "AM", Source::CallHandler, EditorPage::Subscriber,
     "AfterMessage", false, false, false, false, false, "Error in cmdSubscriberMessagesChangeAfterMessageAction:"},
    {B::InterviewerAfterMessage, "cmdInterviewerProfileChangeAfterMessageAction", "IntAM", Source::Interviewer,
     EditorPage::CallHandler, "AfterMessage", false, false, false, false, false,
     "Error in cmdInterviewerProfileChangeAfterMessageAction:"},
    {B::DirectoryExit, "cmdDirectoryHandlerSetExit", "DirExit", Source::DirectoryHandler, EditorPage::CallHandler, "Exit", true,
     false, true, false, true, ""},
    {B::DirectoryNoInputExit, "cmdDirectoryHandlerSetNoInputExit", "DirNoInputExit", Source::DirectoryHandler,
     EditorPage::CallHandler, "NoInput", true, false, true, false, true, ""},
    {B::DirectoryNoSelectionExit, "cmdDirectoryHandlerSetNoSelectionExit", "DirNoSelectionExit", Source::DirectoryHandler,
     EditorPage::CallHandler, "NoSelection", true, false, true, false, true, ""},
    {B::DirectoryZeroExit, "cmdDirectoryHandlerSetZeroExit", "DirZeroExit", Source::DirectoryHandler, EditorPage::CallHandler,
     "Zero", true, false, true, false, true, ""},
    {B::SubscriberExit, "cmdSubscriberConversationExitAction", "SubExit", Source::Subscriber, EditorPage::Subscriber, "Exit", false,
     false, false, true, false, "Error in cmdSubscriberConversationExitAction:"},
}};

// Linear search over the ten rows; a button not in the table gets the first row, the handler
// greeting's.
const ChooseActionButtons::Member& memberOf(ChooseActionButtons::Button which)
{
    for (const ChooseActionButtons::Member& m : kMembers)
        if (m.button == which)
            return m;
    return kMembers.front();
}

// The directory exits report in the procedure form, named after their Click handler, e.g.
// "cmdDirectoryHandlerSetExit_Click" in frmMain; every other button prefixes its errors with
// errorPrefix.
StepErrors errorsOf(const ChooseActionButtons::Member& m)
{
    if (m.procedureErrors)
        return StepErrors::shownAs(
            inProcedure(QLatin1String(m.handler) + QStringLiteral("_Click"), QStringLiteral("Form"), QStringLiteral("frmMain")));
    return StepErrors(QString::fromLatin1(m.errorPrefix));
}

// Shown when markStoredLink meets a stored destination type none of its tests names.
QString invalidTypeMessage(const ChooseActionButtons::Member& m)
{
    return QStringLiteral("error in ") + QLatin1String(m.handler) + QStringLiteral(" routine - invalid object type");
}

} // namespace

ChooseActionButtons::ChooseActionButtons(SharedState& state, LinkPopUpState& popUpState, LinkPopUpMenu& menu, LinkRefresh& refresh)
    : m_state(state),
      m_popUpState(popUpState),
      m_menu(menu),
      m_refresh(refresh)
{
}

// Entries without a widget are skipped. Each click goes through connectGuarded with the prompts
// and carries the button's table key and its index, which only the greetings use.
void ChooseActionButtons::connectButtons(const std::vector<ChooseActionButton>& buttons)
{
    for (const ChooseActionButton& b : buttons)
        if (b.button)
            connectGuarded(m_state.prompts, b.button, &QAbstractButton::clicked, this,
                           [this, which = b.link, index = b.index] { click(which, index); });
}

// Reads the link the button stands for from its own row, found by the shown object's id, and
// names that link by ids for the popup's commands.
bool ChooseActionButtons::readLink(const Member& m, int index, ChosenLink& link, Stored& stored)
{
    RecordsetCache& cache = m_state.cache;
    PaneOperations* pane = m_refresh.parts().pane;
    const QString prefix = QString::fromLatin1(m.prefix);
    // The column names are built from the prefix: with "AfterMessage" the four read are
    // AfterMessageAction, AfterMessageConversation, AfterMessageObjectIDType and
    // AfterMessageObjectID.
    auto readPrefixed = [&](const Recordset& rs) {
        stored = {rs.field(prefix + QStringLiteral("Action")), rs.field(prefix + QStringLiteral("Conversation")),
                  rs.field(prefix + QStringLiteral("ObjectIDType")), rs.field(prefix + QStringLiteral("ObjectID"))};
    };
    // Set before the step, so a failed read still leaves the popup's commands a selector.
    link.selector = QString::fromLatin1(m.selector);
    // The result is runStep's; when the step fails, click still opens the popup but marks nothing.
    return runStep(m_state.prompts, errorsOf(m), [&] {
        switch (m.source) {
        case Source::Greeting: {
            // Without a pane every id is empty, and the searches below look for an empty id.
            const QString handler = pane ? pane->ShownCallHandlerID(m.page) : QString();
            Recordset& rules = cache.rsMessagingRule;
            // Left on the greeting: the shown handler's greetings, as the pane's load filtered them.
            rules.setFilter(QStringLiteral("ParentObjectID"), handler);
            rules.moveFirst();
            // index picks the alias from GreetingAlias; the greeting is the messaging rule with
            // that alias among the shown handler's rules.
            rules.find(QStringLiteral("Alias"), QString::fromLatin1(GreetingAlias[size_t(index)]));
            link.ownerId = handler;
            // For a greeting the record id names the rule's own row and the owner its handler; the
            // other sources use one id for both, except the subscriber.
            link.recordId = rules.field(QStringLiteral("MessagingRuleObjectID")).toText();
            stored = {rules.field(QStringLiteral("Action")), rules.field(QStringLiteral("ConversationName")),
                      rules.field(QStringLiteral("DestinationObjectIDType")), rules.field(QStringLiteral("DestinationObjectID"))};
            break;
        }
        case Source::CallHandler: {
            const QString handler = pane ? pane->ShownCallHandlerID(m.page) : QString();
            const RecordsetSpot spot(cache.rsCallHandler, kCallHandlerObjectID);
            // Searched from the first row, so a handler before the current row is found too.
            cache.rsCallHandler.moveFirst();
            cache.rsCallHandler.find(kCallHandlerObjectID, handler);
            link.ownerId = link.recordId = cache.rsCallHandler.field(kCallHandlerObjectID).toText();
            readPrefixed(cache.rsCallHandler);
            break;
        }
        case Source::Interviewer:
            link.ownerId = link.recordId = pane ? pane->ShownInterviewHandlerID() : QString();
            cache.rsInterviewHandler.moveToKey(QStringLiteral("InterviewHandlerObjectID"), link.recordId);
            readPrefixed(cache.rsInterviewHandler);
            break;
        case Source::Subscriber:
            // A subscriber's exit is owned by the call handler shown on the subscriber page, while
            // its values sit on the subscriber's own row.
            link.ownerId = pane ? pane->ShownCallHandlerID(m.page) : QString();
            link.recordId = pane ? pane->ShownSubscriberID() : QString();
            cache.rsSubscriber.moveToKey(QStringLiteral("SubscriberObjectID"), link.recordId);
            readPrefixed(cache.rsSubscriber);
            break;
        case Source::DirectoryHandler:
            link.ownerId = link.recordId = pane ? pane->ShownDirectoryHandlerID() : QString();
            cache.rsNameLookupHandler.moveToKey(QStringLiteral("NameLookupHandlerObjectID"), link.recordId);
            readPrefixed(cache.rsNameLookupHandler);
            break;
        }
    });
}

// The popup is shared with the tree, so each click first resets every item the last opening may
// have left hidden, disabled or checked.
void ChooseActionButtons::click(Button which, int index)
{
    const Member& m = memberOf(which);
    ChosenLink link;
    Stored stored;
    const bool read = readLink(m, index, link, stored);

    // From here the popup's commands act on this pane link, until resetLinkFromTab or paneShows
    // sets them back.
    m_popUpState.setLinkFromTab(link.selector);
    m_popUpState.setPaneLink(link);

    // Setting a tree root has no meaning for a pane link; the two transfer items stay off unless
    // markStoredLink finds a call handler or subscriber destination.
    m_menu.PopUpSetAsTreeRoot->setEnabled(false);
    m_menu.LinkAttemptTransfer->setEnabled(false);
    m_menu.LinkSendToGreeting->setEnabled(false);
    for (QAction* item : m_menu.commandItems())
        item->setChecked(false);
    for (QAction* item : m_menu.items())
        item->setVisible(true);
    // The key commands work on a handler's menu entries, which none of these links is, so their
    // items and the spacer beside them are hidden.
    for (QAction* item : {m_menu.LinkSkipGreeting, m_menu.LinkIgnoreKey, m_menu.LinkLockKey, m_menu.linkLockAllKeys,
                          m_menu.linkUnlockAllKeys, m_menu.PopUpSpacer2})
        item->setVisible(false);
    // Take Message is offered only on the two greetings.
    m_menu.LinkTakeMessage->setVisible(m.takeMessageShown);

    // A failed read leaves every item unchecked.
    if (read)
        runStep(m_state.prompts, errorsOf(m), [&] { markStoredLink(m, stored); });
    m_menu.popup(QCursor::pos());
}

// Tries, in this order, an unset action, hang up, take message, the two named conversations, and
// then the destination's type; the first that returns ends it, so a stored hang up that also has a
// destination checks only Hang Up.
void ChooseActionButtons::markStoredLink(const Member& m, const Stored& stored)
{
    // Only the subscriber exit has unsetOpensAtOnce; on the other buttons a Null action goes on to
    // the tests below.
    if (m.unsetOpensAtOnce && stored.action.isNull())
        return;
    if (holdsCode(stored.action, LinkAction::HangUp)) {
        m_menu.LinkHangUp->setChecked(true);
        return;
    }
    // On the after-message buttons takeMessage is false, so a stored Take Message action is not
    // checked there and falls through to the destination tests.
    if (m.takeMessage && holdsCode(stored.action, LinkAction::TakeMessage)) {
        m_menu.LinkTakeMessage->setChecked(true);
        return;
    }
    if (holdsName(stored.conversation, "SubSignIn")) {
        m_menu.LinkSignIn->setChecked(true);
        return;
    }
    if (holdsName(stored.conversation, "GreetingsAdministrator")) {
        m_menu.LinkGreetingsAdministrator->setChecked(true);
        return;
    }

    // A call handler destination, or a Subscriber type for the handler greeting and the directory
    // exits, is looked up among the call handlers: a primary one checks Subscriber, any other
    // checks Call Handler.
    if (holdsCode(stored.objectType, LinkObjectType::CallHandler)
        || (m.typeOneLookedUp && holdsCode(stored.objectType, LinkObjectType::Subscriber))) {
        RecordsetCache& cache = m_state.cache;
        QString id;
        // A Null destination is reported and then looked up as no handler.
        runStep(m_state.prompts, errorsOf(m), [&] { id = stored.objectId.toText(); });
        Recordset& ch = cache.rsCallHandler;
        // Leaves the end, so the spot below is taken on a row.
        if (ch.isEOF())
            ch.moveFirst();
        bool found = false;
        {
            const RecordsetSpot spot(ch, kCallHandlerObjectID);
            // The pane's filter may hide the destination, so the search runs over every call
            // handler.
            ch.clearFilter();
            ch.moveFirst();
            if (ch.find(kCallHandlerObjectID, id)) {
                found = true;
                const Variant primary = ch.field(QStringLiteral("IsPrimary"));
                (isFlagSet(primary) ? m_menu.LinkSubscriber : m_menu.LinkCallHandler)->setChecked(true);
            }
        }
        // A destination that is no longer found checks nothing and leaves both transfer items
        // disabled.
        if (!found)
            return;
    } else if (holdsCode(stored.objectType, LinkObjectType::Interviewer)) {
        m_menu.LinkInterviewer->setChecked(true);
    } else if (holdsCode(stored.objectType, LinkObjectType::DirectoryHandler)) {
        m_menu.LinkDirectoryHandler->setChecked(true);
    } else {
        // For a member without typeOneLookedUp this branch also takes a Subscriber type, which
        // after the message still gets the transfer items below.
        m_state.prompts.msgBox(invalidTypeMessage(m));
    }

    // A call handler or subscriber destination that got this far enables both transfer items and
    // checks Attempt Transfer for a PHTransfer conversation, Send To Greeting for any other.
    if (holdsCode(stored.objectType, LinkObjectType::CallHandler) || holdsCode(stored.objectType, LinkObjectType::Subscriber)) {
        m_menu.LinkAttemptTransfer->setEnabled(true);
        m_menu.LinkSendToGreeting->setEnabled(true);
        (holdsName(stored.conversation, "PHTransfer") ? m_menu.LinkAttemptTransfer : m_menu.LinkSendToGreeting)->setChecked(true);
    }
}
