/*
 * Writes the message settings of a call handler's page and a subscriber's page: maximum message
 * length, whether callers may edit messages, who may mark them urgent, and the schedule. connectTo
 * stores each page's controls in a Page and has the pane's field validation call a handler when a
 * control is left. Each handler turns its control into the value to store and hands it to
 * writeAndLog. writeAndLog writes the object's row through ProfileObjects. When the write is
 * refused, the control shows the stored value again. When it succeeds, the value read back is
 * logged. The handlers use the controls that connectTo stores, so connectTo must run before any of
 * them.
 */
#include "profile/MessageSettingsEditors.h"

#include "data/SharedState.h"
#include "data/StoredValues.h"
#include "data/Validators.h"
#include "pane/PaneOperations.h"
#include "widgets/FieldValidation.h"
#include "widgets/ShowQuietly.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Columns of the edited object's row, each written by one control and compared and logged by the
// same name.
const QString kMaxMsgLen = QStringLiteral("MaxMsgLen");
const QString kEditMsg = QStringLiteral("EditMsg");
const QString kSendUrgentMsg = QStringLiteral("SendUrgentMsg");
const QString kScheduleObjectName = QStringLiteral("ScheduleObjectName");

// A Null column shows an empty box; any other value is shown as a number, so a stored 120 shows as
// the text numberText gives for 120.0.
QString storedNumberText(const Variant& stored)
{
    return stored.isNull() ? QString() : numberText(stored.toDouble());
}

// The list entry that shows a stored urgency code, as the pane's load chooses it.
QString urgencyText(const Variant& stored)
{
    // Only codes 0 and 1 have their own entries: Null, 2 or any other code shows "Ask Caller",
    // which canMarkUrgent writes back as 2.
    if (!stored.isNull() && stored.toDouble() == 0)
        return QStringLiteral("Never");
    if (!stored.isNull() && stored.toDouble() == 1)
        return QStringLiteral("Always");
    return QStringLiteral("Ask Caller");
}

} // namespace

MessageSettingsEditors::MessageSettingsEditors(ProfileObjects& objects)
    : m_objects(objects)
{
}

void MessageSettingsEditors::connectTo(const ProfileControls& c)
{
    // Both pages fill a Page in the same order: object kind, length box, edit check box, urgency
    // list, schedule list.
    m_handler = {ProfileObjects::Kind::CallHandler, c.txtHandlerMessagesMaxMessageLength, c.chkHandlerMessagesCanEditMessages,
                 c.cmbHandlerMessagesCanMarkUrgent, c.cmbHandlerProfileSchedule};
    m_subscriber = {ProfileObjects::Kind::Subscriber, c.txtSubscriberMessagesMaxMessageLength,
                    c.chkSubscriberMessagesCanEditMessages, c.cmbSubscriberMessagesCanMarkUrgent, c.cmbSubscriberProfileSchedule};
    FieldValidation& v = m_objects.pane().fieldValidation();
    v.watch(m_handler.maxMessageLength, this, [this](bool& cancel) { txtHandlerMessagesMaxMessageLength_Validate(cancel); });
    v.watch(m_subscriber.maxMessageLength, this, [this](bool& cancel) { txtSubscriberMessagesMaxMessageLength_Validate(cancel); });
    v.watch(m_handler.canEditMessages, this, [this](bool& cancel) { chkHandlerMessagesCanEditMessages_Validate(cancel); });
    v.watch(m_subscriber.canEditMessages, this, [this](bool& cancel) { chkSubscriberMessagesCanEditMessages_Validate(cancel); });
    v.watch(m_handler.canMarkUrgent, this, [this](bool& cancel) { cmbHandlerMessagesCanMarkUrgent_Validate(cancel); });
    v.watch(m_subscriber.canMarkUrgent, this, [this](bool& cancel) { cmbSubscriberMessagesCanMarkUrgent_Validate(cancel); });
    v.watch(m_handler.schedule, this, [this](bool& cancel) { cmbHandlerProfileSchedule_Validate(cancel); });
    v.watch(m_subscriber.schedule, this, [this](bool& cancel) { cmbSubscriberProfileSchedule_Validate(cancel); });
    // Only the listed entries can be chosen: no typed text reaches the handler's row.
    for (QComboBox* list : {m_handler.canMarkUrgent, m_subscriber.canMarkUrgent, m_handler.schedule, m_subscriber.schedule})
        list->setEditable(false);
}

// The two pages show different messages for the same 0 to 3600 rule.
void MessageSettingsEditors::txtHandlerMessagesMaxMessageLength_Validate(bool& Cancel)
{
    maxMessageLength(m_handler, QStringLiteral("The maximum message length must be a number between 0 and 3600 seconds"),
                     QStringLiteral("txtHandlerMessagesMaxMessageLength_Validate"), Cancel);
}

void MessageSettingsEditors::txtSubscriberMessagesMaxMessageLength_Validate(bool& Cancel)
{
    maxMessageLength(m_subscriber, QStringLiteral("The Max message length must be a number between 0 and 3600."),
                     QStringLiteral("txtSubscriberMessagesMaxMessageLength_Validate"), Cancel);
}

// The check box and list handlers never set Cancel: any choice is accepted and written, and a
// refused write only shows the stored value again.
void MessageSettingsEditors::chkHandlerMessagesCanEditMessages_Validate(bool&)
{
    canEditMessages(m_handler, QStringLiteral("chkHandlerMessagesCanEditMessages_Validate"));
}

void MessageSettingsEditors::chkSubscriberMessagesCanEditMessages_Validate(bool&)
{
    canEditMessages(m_subscriber, QStringLiteral("chkSubscriberMessagesCanEditMessages_Validate"));
}

void MessageSettingsEditors::cmbHandlerMessagesCanMarkUrgent_Validate(bool&)
{
    canMarkUrgent(m_handler, QStringLiteral("cmbHandlerMessagesCanMarkUrgent_Validate"));
}

void MessageSettingsEditors::cmbSubscriberMessagesCanMarkUrgent_Validate(bool&)
{
    canMarkUrgent(m_subscriber, QStringLiteral("cmbSubscriberMessagesCanMarkUrgent_Validate"));
}

void MessageSettingsEditors::cmbHandlerProfileSchedule_Validate(bool&)
{
    schedule(m_handler, QStringLiteral("cmbHandlerProfileSchedule_Validate"));
}

void MessageSettingsEditors::cmbSubscriberProfileSchedule_Validate(bool&)
{
    schedule(m_subscriber, QStringLiteral("cmbSubscriberProfileSchedule_Validate"));
}

// Does nothing while the pane loads or no object is shown, which editedId reports as an empty id.
void MessageSettingsEditors::maxMessageLength(const Page& page, const QString& message, const QString& procedure, bool& Cancel)
{
    const QString id = m_objects.editedId(page.kind);
    if (id.isEmpty())
        return;
    QLineEdit* box = page.maxMessageLength;
    const QString text = box->text();
    // Shared by the rejected-input path here and by the refused write inside writeAndLog.
    auto showStored = [box](const Variant& stored) { showQuietly(box, storedNumberText(stored)); };
    // Example: "4000" fails the 0 to 3600 check, so the message is shown, the box gets the stored
    // length back and Cancel keeps the focus in the box; "90" passes and is written as the number
    // 90.
    if (text.isEmpty() || !MyIsNumber(text, 0, 3600)) {
        m_objects.state().prompts.msgBox(message);
        runStepSilently([&] { m_objects.showStored(page.kind, id, kMaxMsgLen, showStored); });
        Cancel = true;
        return;
    }
    writeAndLog(page, procedure, kMaxMsgLen, text.trimmed().toInt(), true, showStored);
}

void MessageSettingsEditors::canEditMessages(const Page& page, const QString& procedure)
{
    QCheckBox* box = page.canEditMessages;
    // Only a fully checked box stores 1; unchecked and partly checked both store 0.
    writeAndLog(page, procedure, kEditMsg, box->checkState() == Qt::Checked ? 1 : 0, true,
                [box](const Variant& stored) { showQuietly(box, isFlagSet(stored)); });
}

void MessageSettingsEditors::canMarkUrgent(const Page& page, const QString& procedure)
{
    QComboBox* list = page.canMarkUrgent;
    const QString text = list->currentText();
    // The list text is matched without regard to case, so "always" stores 1, "NEVER" stores 0, and
    // any other text stores 2.
    int code = 2;
    if (text.compare(QLatin1String("Always"), Qt::CaseInsensitive) == 0)
        code = 1;
    else if (text.compare(QLatin1String("Never"), Qt::CaseInsensitive) == 0)
        code = 0;
    writeAndLog(page, procedure, kSendUrgentMsg, code, true,
                [list](const Variant& stored) { showQuietly(list, list->findText(urgencyText(stored))); });
}

void MessageSettingsEditors::schedule(const Page& page, const QString& procedure)
{
    QComboBox* list = page.schedule;
    // A list that shows no schedule (the stored one is not among the schedules) has nothing to
    // write: the stored name stays.
    if (list->currentIndex() < 0)
        return;
    // The schedule is compared and written as text; the stored name is found in the list without
    // regard to case.
    writeAndLog(page, procedure, kScheduleObjectName, list->currentText(), false,
                [list](const Variant& stored) { showQuietly(list, list->findText(stored.textOrEmpty(), Qt::MatchFixedString)); });
}

// Flow: find the edited object, mark the column as shown when the row already holds the new value,
// write it, and log the value the row holds afterwards. number chooses a numeric comparison and a
// numeric log entry; showStored puts a stored value back into the control.
void MessageSettingsEditors::writeAndLog(const Page& page, const QString& procedure, const QString& column, const Variant& value,
                                         bool number, const std::function<void(const Variant& stored)>& showStored)
{
    const QString id = m_objects.editedId(page.kind);
    if (id.isEmpty())
        return;
    Recordset& rs = m_objects.recordset(page.kind);
    const StepErrors errors(QStringLiteral("Error in ") + procedure + QStringLiteral(": "));
    // The column is marked as shown only when the row already holds the value about to be written:
    // by numeric code when number is set, otherwise by equal non-Null text.
    m_objects.markStoredAsShown(page.kind, id, column, [&](const Variant& stored) {
        return number ? holdsCode(stored, value.toDouble()) : !stored.isNull() && stored.toText() == value.toText();
    });
    // write positions the recordset on the object and runs this step as one row update; a failure
    // becomes Refused, with the error reported, or Gone, when the object no longer exists in its
    // table.
    switch (m_objects.write(page.kind, id, errors, [&] {
        // A schedule is named by its display name; another program may have deleted the one
        // chosen since the list was filled. The name already stored is written back as it is.
        if (column == kScheduleObjectName && rs.field(column) != value)
            rs.requireReferenced(QStringLiteral("Schedule"), QStringLiteral("DisplayName"), value);
        rs.setField(column, value);
    })) {
    case ProfileObjects::Outcome::Done:
        break;
    case ProfileObjects::Outcome::Refused:
        // The control gets the stored value back, so it never keeps a value the row does not hold.
        runStepSilently([&] { m_objects.showStored(page.kind, id, column, showStored); });
        return;
    // The object was deleted elsewhere: the message has already been shown, and there is no row to
    // show or log.
    case ProfileObjects::Outcome::Gone:
        return;
    }
    // The log records what the row holds after the write, not the value set; number columns pass
    // through logNumber.
    Variant stored;
    runStepSilently([&] { stored = rs.field(column); });
    m_objects.log(page.kind, id, column, number ? logNumber(stored) : stored);
}
