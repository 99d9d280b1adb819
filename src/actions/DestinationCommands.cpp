/*
 * Carries out the popup's four destination commands. Each opens a dialog that creates or picks a
 * call handler, interview handler, subscriber or directory handler, then has the link writer point
 * the popup's current link at it. The dialogs move the shared recordsets, so remember first notes
 * the rows the pane's editors stand on and the link to change, and after the dialog the command
 * finds those rows again before writing. A command does nothing without dialogs or a link, or when
 * its dialog is cancelled; a remembered row not found again shows a message and nothing is
 * written.
 */
#include "actions/DestinationCommands.h"

#include "actions/LinkPopUpState.h"
#include "actions/LinkRefresh.h"
#include "actions/LinkWriter.h"
#include "data/LinkKinds.h"
#include "data/SharedState.h"
#include "dialogs/DialogOperations.h"
#include "runtime/ErrorHandling.h"
#include "tree/TreeRowModel.h"
#include "widgets/OutlineGrid.h"

namespace {

const QString kNameLookupHandlerObjectID = QStringLiteral("NameLookupHandlerObjectID");
const QString kCallHandlerObjectID = QStringLiteral("CallHandlerObjectID");
const QString kSubscriberObjectID = QStringLiteral("SubscriberObjectID");
const QString kParentObjectID = QStringLiteral("ParentObjectID");

// What a command says when the link to a handler its dialog created was not made: the handler
// stays.
QString notLinked(const DialogOperations::GetHandlerResult& picked, const QString& kind)
{
    // Empty when the dialog picked an existing handler, so withNote then adds nothing.
    return picked.bCreated ? QStringLiteral("The new %1 was created; the link to it was not made.").arg(kind) : QString();
}

QString withNote(const QString& message, const QString& note)
{
    // A message and a note come out as two lines joined by CR LF; an empty note leaves the message
    // as it was.
    return note.isEmpty() ? message : message + QStringLiteral("\r\n") + note;
}

// Stands the recordset on the row with the id, searching from its first row. A row not found
// leaves it on its first row, never past its end, so the editors that read it find a row.
bool refind(Recordset& rs, const QString& column, const QString& id)
{
    rs.moveFirst();
    if (rs.find(column, id))
        return true;
    rs.moveFirst();
    return false;
}

} // namespace

DestinationCommands::DestinationCommands(SharedState& state, LinkPopUpState& popUpState, LinkWriter& writer, LinkRefresh& refresh)
    : m_state(state),
      m_popUpState(popUpState),
      m_writer(writer),
      m_refresh(refresh)
{
}

// Each current row's id is read in a step of its own, so one recordset without a row does not keep
// the others from being remembered. The greeting, call handler and subscriber are noted only for
// the call handler command, the one that requeries and refilters them. A missing popup link is
// reported and gives no result, before any dialog opens.
std::optional<DestinationCommands::Remembered> DestinationCommands::remember(const StepErrors& errors, bool forCallHandler)
{
    RecordsetCache& cache = m_state.cache;
    Remembered r;
    // A recordset without a current row remembers nothing.
    if (forCallHandler) {
        runStepSilently([&] { r.greetingAlias = cache.rsMessagingRule.field(QStringLiteral("Alias")).textOrEmpty(); });
        runStepSilently([&] { r.callHandler = cache.rsCallHandler.field(kCallHandlerObjectID).textOrEmpty(); });
        runStepSilently([&] { r.subscriber = cache.rsSubscriber.field(kSubscriberObjectID).textOrEmpty(); });
    }
    runStepSilently([&] { r.directoryHandler = cache.rsNameLookupHandler.field(kNameLookupHandlerObjectID).textOrEmpty(); });
    runStepSilently(
        [&] { r.interviewHandler = cache.rsInterviewHandler.field(QStringLiteral("InterviewHandlerObjectID")).textOrEmpty(); });

    std::optional<ChosenLink> link;
    runStep(m_state.prompts, errors, [&] { link = m_popUpState.commandLink(); });
    if (!link)
        return std::nullopt;
    r.link = *link;
    return r;
}

// With no directory handler remembered the result is true, except for a directory exit link, whose
// handler has to be found.
bool DestinationCommands::refindDirectoryHandler(const Remembered& r)
{
    if (r.directoryHandler.isEmpty())
        return linkPlaceOf(r.link.selector) != LinkPlace::DirectoryExit;
    return refind(m_state.cache.rsNameLookupHandler, kNameLookupHandlerObjectID, r.directoryHandler);
}

// After the dialog every recordset is requeried and the object list reloaded. The remembered
// directory handler, call handler and, if needed, subscriber are then found again over unfiltered
// rows, and the handler's menu entry, contact and messaging rows are filtered back to it.
void DestinationCommands::LinkCallHandler_Click()
{
    if (!m_dialogs)
        return;
    const StepErrors errors(QStringLiteral("Error in LinkCreateNewCallHandler_click: "));
    const std::optional<Remembered> r = remember(errors, true);
    if (!r)
        return;
    const DialogOperations::GetCallHandlerResult picked =
        m_dialogs->frmMakeNewCallHandler(DialogOperations::GetCallHandlerTab::AsTheDialogHasIt);
    if (picked.bCancel)
        return;
    const QString destination = picked.strObjectID;
    const QString note = notLinked(picked, QStringLiteral("call handler"));

    RecordsetCache& cache = m_state.cache;
    runStep(m_state.prompts, errors, [&] { cache.RequeryAllRecordsets(); });
    runStep(m_state.prompts, errors, [&] {
        if (ObjectListOperations* list = m_refresh.parts().objectList)
            list->LoadGridView();
    });
    runStep(m_state.prompts, errors, [&] { refindDirectoryHandler(*r); });
    runStep(m_state.prompts, errors, [&] {
        // Filters are cleared first, so the remembered rows are found whatever filter was on.
        cache.rsMenuentry.clearFilter();
        cache.rsContactRule.clearFilter();
        cache.rsMessagingRule.clearFilter();
        cache.rsCallHandler.clearFilter();
    });
    bool found = false;
    // A failing step returns without a message of its own; runStep has already shown its error.
    if (!runStep(m_state.prompts, errors, [&] { found = refind(cache.rsCallHandler, kCallHandlerObjectID, r->callHandler); }))
        return;
    if (!found) {
        m_state.prompts.msgBox(withNote(
            QStringLiteral("Error in LinkcreateNewCallHandler - could not find new handler with object id=") + r->callHandler,
            note));
        return;
    }
    // Only a subscriber that was current, or whose exit is the link, has to be there still.
    if (!r->subscriber.isEmpty() || r->link.selector == QLatin1String("SubExit")) {
        if (!runStep(m_state.prompts, errors, [&] { found = refind(cache.rsSubscriber, kSubscriberObjectID, r->subscriber); }))
            return;
        if (!found) {
            m_state.prompts.msgBox(withNote(
                QStringLiteral("Error in LinkcreateNewCallHandler - could not find subscriber with object id=") + r->subscriber,
                note));
            return;
        }
    }
    // Restores the filters the remembered handler's rows were shown under, then the greeting row
    // by its alias, so the greeting editor stays on the same greeting.
    runStep(m_state.prompts, errors, [&] {
        cache.rsMenuentry.setFilter(kParentObjectID, r->callHandler);
        cache.rsContactRule.setFilter(kParentObjectID, r->callHandler);
        cache.rsMessagingRule.setFilter(kParentObjectID, r->callHandler);
    });
    runStep(m_state.prompts, errors, [&] { refind(cache.rsMessagingRule, QStringLiteral("Alias"), r->greetingAlias); });
    // PHTransfer, GoTo and the CallHandler type make the link a transfer to the chosen handler.
    m_writer.linkProcessLinkInfo(r->link, destination, QStringLiteral("PHTransfer"), LinkAction::GoTo, LinkObjectType::CallHandler,
                                 false, note);
}

// Unlike the call handler command, nothing is requeried; only the directory handler and interview
// handler rows are found again.
void DestinationCommands::LinkInterviewer_Click()
{
    if (!m_dialogs)
        return;
    const StepErrors errors(QStringLiteral("Error in LinkCreateNewInterviewer_click: "));
    const std::optional<Remembered> r = remember(errors, false);
    if (!r)
        return;
    const DialogOperations::GetHandlerResult picked = m_dialogs->frmMakeNewInterviewer();
    if (picked.bCancel)
        return;
    runStep(m_state.prompts, errors, [&] {
        refindDirectoryHandler(*r);
        // A creation leaves its new handler current; the pane's editors go on with the one they show.
        if (!r->interviewHandler.isEmpty())
            refind(m_state.cache.rsInterviewHandler, QStringLiteral("InterviewHandlerObjectID"), r->interviewHandler);
    });
    // A created handler's first question was stored with it; a picked one keeps its own.
    m_writer.linkProcessLinkInfo(r->link, picked.strObjectID, QStringLiteral("CHInterview"), LinkAction::GoTo,
                                 LinkObjectType::Interviewer, false, notLinked(picked, QStringLiteral("interview handler")));
}

void DestinationCommands::LinkSubscriber_Click()
{
    if (!m_dialogs)
        return;
    const StepErrors errors(QStringLiteral("Error in LinkChooseExistingSubscriber_click :"));
    const std::optional<Remembered> r = remember(errors, false);
    if (!r)
        return;
    const DialogOperations::SubscriberSearchResult picked = m_dialogs->frmSubscriberSearch();
    if (picked.bCancelHit)
        return;
    runStep(m_state.prompts, errors, [&] { refindDirectoryHandler(*r); });
    OutlineGrid* grid = m_refresh.parts().grid;
    const bool fromPane = m_popUpState.bLinkFromTab();
    // A link chosen on the tree sets its row's node type to Subscriber before the write; row 0 and
    // rows outside the grid are left alone.
    if (!fromPane && grid && grid->row() > 0 && grid->row() < grid->rowCount())
        grid->setCellData(grid->row(), TreeColumn::NodeType, Variant(int(TreeNodeType::Subscriber)));
    // A subscriber is stored as a CallHandler type destination; markStoredLink tells it apart by
    // the handler row's IsPrimary flag.
    m_writer.linkProcessLinkInfo(r->link, picked.strObjectID, QStringLiteral("PHTransfer"), LinkAction::GoTo,
                                 LinkObjectType::CallHandler, true);
    // A link set from the pane has shown the pane's object again; the tree's row may show another.
    if (!fromPane && r->link.selector != QLatin1String("SubExit"))
        runStep(m_state.prompts, errors, [&] { m_refresh.reloadCurrentRow(); });
}

void DestinationCommands::LinkDirectoryHandler_Click()
{
    if (!m_dialogs)
        return;
    const StepErrors errors(QStringLiteral("Error in LinkDirectoryHandler_Click:"));
    const std::optional<Remembered> r = remember(errors, false);
    if (!r)
        return;
    const DialogOperations::GetHandlerResult picked = m_dialogs->frmMakeNewDirectoryHandler();
    if (picked.bCancel)
        return;
    const QString note = notLinked(picked, QStringLiteral("directory handler"));
    // The object list is reloaded once the dialog has closed.
    runStep(m_state.prompts, errors, [&] {
        if (ObjectListOperations* list = m_refresh.parts().objectList)
            list->LoadGridView();
    });
    bool found = false;
    if (!runStep(m_state.prompts, errors, [&] {
            // The filter is cleared, so the remembered handler is found whatever filter the dialog
            // or the pane left.
            m_state.cache.rsNameLookupHandler.clearFilter();
            found = refindDirectoryHandler(*r);
        }))
        return;
    // Reached when a remembered directory handler is gone, or when none was remembered and the
    // link is a directory exit.
    if (!found) {
        m_state.prompts.msgBox(
            withNote(QStringLiteral("Error in LinkcreateNewDirectoryHandler - could not find new handler with object id=")
                         + r->directoryHandler,
                     note));
        return;
    }
    // "AD" with the DirectoryHandler type makes the link go to the chosen directory handler.
    m_writer.linkProcessLinkInfo(r->link, picked.strObjectID, QStringLiteral("AD"), LinkAction::GoTo,
                                 LinkObjectType::DirectoryHandler, false, note);
}
