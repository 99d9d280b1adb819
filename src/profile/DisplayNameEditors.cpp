/*
 * Checks and stores the display names typed into the call handler, directory handler and interview
 * handler profile boxes. connectTo keeps the three boxes and registers a validation handler for
 * each with the pane's field validation. Each handler passes its kind, box and procedure name to
 * validate. validate trims the text, checks it, and writes TextName through ProfileObjects when
 * needed. It then logs the value read back and redraws the object.
 */
#include "profile/DisplayNameEditors.h"

#include "data/SharedState.h"
#include "data/Validators.h"
#include "pane/PaneOperations.h"
#include "widgets/FieldValidation.h"
#include "widgets/ShowQuietly.h"

#include <QLineEdit>

namespace {

const QString kTextName = QStringLiteral("TextName");

} // namespace

DisplayNameEditors::DisplayNameEditors(ProfileObjects& objects)
    : m_objects(objects)
{
}

void DisplayNameEditors::connectTo(const ProfileControls& controls)
{
    // The boxes are kept for the validation handlers, so connectTo must run before any of them
    // fires.
    m_handlerName = controls.txtHandlerProfileDisplayName;
    m_directoryHandlerName = controls.txtDirectoryHandlerDisplayName;
    m_interviewerName = controls.txtInterviewerDisplayName;
    FieldValidation& validation = m_objects.pane().fieldValidation();
    validation.watch(m_handlerName, this, [this](bool& cancel) { txtHandlerProfileDisplayName_Validate(cancel); });
    validation.watch(m_directoryHandlerName, this, [this](bool& cancel) { txtDirectoryHandlerDisplayName_Validate(cancel); });
    validation.watch(m_interviewerName, this, [this](bool& cancel) { txtInterviewerDisplayName_Validate(cancel); });
}

void DisplayNameEditors::txtHandlerProfileDisplayName_Validate(bool&)
{
    validate(ProfileObjects::Kind::CallHandler, m_handlerName, QStringLiteral("txtHandlerProfileDisplayName_Validate"));
}

void DisplayNameEditors::txtDirectoryHandlerDisplayName_Validate(bool&)
{
    validate(ProfileObjects::Kind::DirectoryHandler, m_directoryHandlerName,
             QStringLiteral("txtDirectoryHandlerDisplayName_Validate"));
}

void DisplayNameEditors::txtInterviewerDisplayName_Validate(bool&)
{
    validate(ProfileObjects::Kind::Interviewer, m_interviewerName, QStringLiteral("txtInterviewerDisplayName_Validate"));
}

// The focus always moves on: a refused name is replaced by the stored one.
void DisplayNameEditors::validate(ProfileObjects::Kind kind, QLineEdit* box, const QString& procedure)
{
    // An empty edited id means no object of this kind is being edited, and the box is left exactly
    // as typed.
    const QString id = m_objects.editedId(kind);
    if (id.isEmpty())
        return;
    SharedState& state = m_objects.state();
    Recordset& rs = m_objects.recordset(kind);
    // For example, the interviewer box prefixes its errors with "Error in
    // txtInterviewerDisplayName_Validate: ".
    const StepErrors errors(QStringLiteral("Error in ") + procedure + QStringLiteral(": "));
    auto showStored = [&] {
        m_objects.attempt(kind, id, errors, [&] {
            m_objects.showStored(kind, id, kTextName, [box](const Variant& stored) { showQuietly(box, stored.textOrEmpty()); });
        });
    };

    const QString name = box->text().trimmed();
    // The trimmed text goes back into the box before the check, so the box shows exactly the name
    // that is checked and written.
    box->setText(name);
    if (!myIsValidNameField(name)) {
        state.prompts.msgBox(QStringLiteral("The display name cannot be empty and can contain only letters, numbers, spaces, "
                                            "dashes and commas"));
        showStored();
        return;
    }

    // The interview handler's name is written only when it differs in more than letter case.
    bool write = true;
    // Example: a stored "Sales Desk" and a typed "sales desk" leave write false, so nothing is
    // written and the stored row counts as shown. A failed read of the row ends the validation
    // here.
    if (kind == ProfileObjects::Kind::Interviewer && m_objects.attempt(kind, id, errors, [&] {
            m_objects.positionOn(kind, id);
            write = rs.field(kTextName).textOrEmpty().compare(name, Qt::CaseInsensitive) != 0;
        }) != ProfileObjects::Outcome::Done)
        return;
    m_objects.markStoredAsShown(kind, id, kTextName,
                                [&](const Variant& stored) { return !write || (!stored.isNull() && stored.toText() == name); });
    if (write) {
        switch (m_objects.write(kind, id, errors, [&] { rs.setField(kTextName, name); })) {
        case ProfileObjects::Outcome::Done:
            break;
        case ProfileObjects::Outcome::Refused:
            // The refusal has read the row again: the name another program stored shows wherever
            // the object does.
            showStored();
            m_objects.redraw(kind, id, kind != ProfileObjects::Kind::Interviewer);
            return;
        // A Gone outcome returns without logging or redrawing.
        case ProfileObjects::Outcome::Gone:
            return;
        }
        // The logged value is the field read from the recordset after the write, not the typed
        // name.
        m_objects.log(kind, id, kTextName, rs.field(kTextName));
    }
    // The third argument is false only for the interview handler.
    m_objects.redraw(kind, id, kind != ProfileObjects::Kind::Interviewer);
}
