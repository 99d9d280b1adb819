#include "profile/ExtensionEditors.h"

#include "data/ExtensionSearch.h"
#include "data/LinkKinds.h"
#include "data/SharedState.h"
#include "data/StoredValues.h"
#include "data/Validators.h"
#include "db/RecordsetWriter.h"
#include "db/RowUpdate.h"
#include "pane/PaneOperations.h"
#include "widgets/FieldValidation.h"
#include "widgets/ShowQuietly.h"

#include <QLineEdit>

namespace {

using Kind = ProfileObjects::Kind;

const QString kDTMFAccessID = QStringLiteral("DTMFAccessID");

// Digits read as a number: no leading zeros, one blank for the sign. Written from the text, so
// that no digit of a long extension is lost.
QString numberFromDigits(const QString& digits)
{
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0'))
        ++first;
    return QLatin1Char(' ') + digits.mid(first);
}

} // namespace

ExtensionEditors::ExtensionEditors(ProfileObjects& objects)
    : m_objects(objects)
{
}

void ExtensionEditors::connectTo(const ProfileControls& controls)
{
    m_handlerExtension = controls.txtHandlerProfileExtension;
    m_directoryHandlerExtension = controls.txtDirectoryHandlerExtension;
    m_interviewerExtension = controls.txtInterviewerExtension;
    m_subscriberExtension = controls.txtSubscriberProfileExtension;
    FieldValidation& validation = m_objects.pane().fieldValidation();
    validation.watch(m_handlerExtension, this, [this](bool& cancel) { txtHandlerProfileExtension_Validate(cancel); });
    validation.watch(m_directoryHandlerExtension, this, [this](bool& cancel) { txtDirectoryHandlerExtension_Validate(cancel); });
    validation.watch(m_interviewerExtension, this, [this](bool& cancel) { txtInterviewerExtension_Validate(cancel); });
    validation.watch(m_subscriberExtension, this, [this](bool& cancel) { txtSubscriberProfileExtension_Validate(cancel); });
}

void ExtensionEditors::txtHandlerProfileExtension_Validate(bool&)
{
    validate(Kind::CallHandler, m_handlerExtension, QStringLiteral("Error in txtHandlerProfileExtension: "));
}

void ExtensionEditors::txtDirectoryHandlerExtension_Validate(bool&)
{
    validate(Kind::DirectoryHandler, m_directoryHandlerExtension, QStringLiteral("Error in txtdirectoryhandlerextension: "));
}

void ExtensionEditors::txtInterviewerExtension_Validate(bool&)
{
    validate(Kind::Interviewer, m_interviewerExtension, QStringLiteral("Error in txtInterviewerExtension_Validate: "));
}

// The digits are taken without the blanks around them before anything else, so the check and
// the search see exactly what is written.
void ExtensionEditors::validate(Kind kind, QLineEdit* box, const QString& errorPrefix)
{
    const QString id = m_objects.editedId(kind);
    if (id.isEmpty())
        return;
    SharedState& state = m_objects.state();
    Recordset& rs = m_objects.recordset(kind);
    const StepErrors errors(errorPrefix);
    const bool listShowsIt = kind != Kind::Interviewer;

    const QString digits = box->text().trimmed();
    box->setText(digits);
    const std::optional<Variant> read = storedExtension(kind, id, errors);
    if (!read)
        return;
    const Variant& stored = *read;
    if (!stored.isNull() && stored.toText() == digits) {
        markStoredShown(kind, id);
        return;
    }

    if (!isValidExtension(state, digits, 0)) {
        showStored(kind, id, box, errors);
        m_objects.redraw(kind, id, listShowsIt);
        return;
    }
    std::optional<Variant> written;
    switch (m_objects.attempt(kind, id, errors, [&] {
        requireShownExtension(kind, id, stored);
        written = writeExtensionRow(kind, id, digits);
    })) {
    case ProfileObjects::Outcome::Done:
        break;
    case ProfileObjects::Outcome::Refused:
        showStored(kind, id, box, errors);
        m_objects.redraw(kind, id, listShowsIt);
        return;
    case ProfileObjects::Outcome::Gone:
        return;
    }
    // Logged before the rows are read again: a requery that fails keeps the rows read before it.
    m_objects.log(kind, id, kDTMFAccessID, written.value_or(Variant::null()));
    if (written) {
        // The object's own row shows the extension once read again. The box shows what was
        // written, and the next change is judged by that, even when the rows stay as read before.
        runStep(state.prompts, errors, [&] { state.cache.rsDTMFAccessID.requery(); });
        runStep(state.prompts, errors, [&] { rs.requery(); });
        runStep(state.prompts, errors, [&] { m_objects.positionOn(kind, id); });
        m_objects.markWrittenAsShown(kind, id, kDTMFAccessID, *written);
    }
    m_objects.redraw(kind, id, listShowsIt);
}

std::optional<Variant> ExtensionEditors::writeExtensionRow(Kind kind, const QString& id, const QString& digits)
{
    Recordset& extensions = m_objects.state().cache.rsDTMFAccessID;
    const QString parent = QStringLiteral("ParentObjectID");
    const QString primary = QStringLiteral("IsPrimaryID");
    // The object's primary extension only: a second extension of the same object stays.
    extensions.clearFilter();
    extensions.moveFirst();
    bool found = false;
    while (!found && extensions.find(parent, id)) {
        found = isFlagSet(extensions.field(primary));
        if (!found)
            extensions.moveNext();
    }
    if (digits.isEmpty()) {
        if (!found)
            return std::nullopt;
        extensions.deleteCurrent();
        return Variant::null();
    }
    // Written only while the object is there: a row of an object another program deleted would
    // hide its number from every search, to be handed out again.
    const ObjectTable owner = objectTableOf(ProfileObjects::objectType(kind));
    const auto requireOwner = [&] {
        extensions.requireOwner(QString::fromLatin1(owner.table), QString::fromLatin1(owner.keyColumn), id);
    };
    if (found) {
        // The editor has checked the object's shown extension against the database itself.
        updateRow(
            extensions,
            [&] {
                extensions.setField(kDTMFAccessID, digits);
                requireOwner();
            },
            Recordset::Unmarked::Expected);
    } else {
        updateRow(extensions, [&] {
            extensions.addNew();
            extensions.setField(kDTMFAccessID, digits);
            extensions.setField(parent, id);
            extensions.setField(primary, 1);
            extensions.setField(QStringLiteral("ParentObjectIDType"), ProfileObjects::objectType(kind));
            requireOwner();
        });
    }
    // The row as the update read it back is what is stored; the digits when it could not be read.
    Variant stored(digits);
    runStepSilently([&] { stored = extensions.field(kDTMFAccessID); });
    return stored;
}

std::optional<Variant> ExtensionEditors::storedExtension(Kind kind, const QString& id, const StepErrors& errors)
{
    SharedState& state = m_objects.state();
    // The in-use check that follows reads the cached objects: another program may have given the
    // extension out. The extension rows are read too: a handler's row is written through them once
    // the editor has checked it against what the page showed.
    runStepSilently([&] { refreshSearchedObjects(state.cache); });
    runStepSilently([&] { state.cache.rsDTMFAccessID.requery(); });
    Variant stored;
    if (m_objects.attempt(kind, id, errors,
                          [&] {
                              m_objects.positionOn(kind, id);
                              stored = m_objects.recordset(kind).field(kDTMFAccessID);
                          })
        != ProfileObjects::Outcome::Done)
        return std::nullopt;
    return stored;
}

void ExtensionEditors::requireShownExtension(Kind kind, const QString& id, const Variant& stored)
{
    m_objects.positionOn(kind, id);
    if (m_objects.recordset(kind).shownField(kDTMFAccessID) != stored)
        rowCannotBeLocated();
}

void ExtensionEditors::showStored(Kind kind, const QString& id, QLineEdit* box, const StepErrors& errors)
{
    if (m_objects.windowClosing())
        return;
    SharedState& state = m_objects.state();
    Recordset& rs = m_objects.recordset(kind);
    // Another connection may have changed the row: the database, not the cache, says what is
    // stored.
    runStepSilently([&] { state.cache.rsDTMFAccessID.requery(); });
    runStepSilently([&] { rs.requery(); });
    m_objects.attempt(kind, id, errors, [&] {
        m_objects.showStored(kind, id, kDTMFAccessID, [box](const Variant& stored) { showQuietly(box, stored.textOrEmpty()); });
    });
}

void ExtensionEditors::markStoredShown(Kind kind, const QString& id)
{
    m_objects.markStoredAsShown(kind, id, kDTMFAccessID);
}

void ExtensionEditors::txtSubscriberProfileExtension_Validate(bool&)
{
    const Kind kind = Kind::Subscriber;
    const QString id = m_objects.editedId(kind);
    if (id.isEmpty())
        return;
    SharedState& state = m_objects.state();
    Recordset& rs = m_objects.recordset(kind);
    QLineEdit* box = m_subscriberExtension;
    const StepErrors errors(QStringLiteral("Error in txtSubscriberProfileExtension_Validate: "));

    const QString digits = box->text().trimmed();
    const std::optional<Variant> read = storedExtension(kind, id, errors);
    if (!read)
        return;
    const Variant& stored = *read;
    // The box shows no extension as the empty text: that is no change.
    if (stored.textOrEmpty() == digits) {
        markStoredShown(kind, id);
        return;
    }

    if (!isValidExtension(state, digits, 3)) {
        showStored(kind, id, box, errors);
        m_objects.redraw(kind, id, true);
        return;
    }
    // Written through to the subscriber's primary row of the extension table.
    switch (m_objects.write(kind, id, errors, [&] { rs.setField(kDTMFAccessID, digits); })) {
    case ProfileObjects::Outcome::Done:
        break;
    case ProfileObjects::Outcome::Refused:
        showStored(kind, id, box, errors);
        return;
    case ProfileObjects::Outcome::Gone:
        return;
    }
    m_objects.log(kind, id, kDTMFAccessID, numberFromDigits(digits));
    m_objects.redraw(kind, id, true);
}
