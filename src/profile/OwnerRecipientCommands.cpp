/*
 * Sets the owner or the message recipient of a call handler or an interviewer to a distribution
 * list or a subscriber. The constructor builds four popup menus: handler owner, handler recipient,
 * interviewer owner and interviewer recipient. Each menu has a checkable distribution-list item
 * and a checkable subscriber item. connectTo adds the box that shows each party's name and the
 * button that opens each menu. A button calls openPopup, which checks the item matching the stored
 * type. Choosing an item calls assign, which runs the matching search dialog, writes the chosen
 * party's id and type into the object's row, logs both columns and shows the new name. When the
 * write is refused, showStored puts the stored party back into the box.
 */
#include "profile/OwnerRecipientCommands.h"

#include "data/LinkDisplay.h"
#include "data/SharedState.h"
#include "db/RecordsetPosition.h"
#include "dialogs/DialogOperations.h"
#include "pane/PaneControls.h"
#include "runtime/SlotGuard.h"

#include <QAbstractButton>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>

namespace {

using Kind = ProfileObjects::Kind;

// Object names given to a menu and its two items.
struct PopupSpec {
    const char* menu;
    const char* distributionList;
    const char* subscriber;
};

// By PopupIndex.
const PopupSpec kPopups[] = {
    {"TabsSetOwnerHandlerPopupMenu", "TabsSetOWnerHandlerDL", "TabsSetOwnerHandlerSubscriber"},
    {"TabsSetRecipientHandlerPopUpMenu", "TabsSetHandlerRecipientDistributionList", "TabsSetHandlerRecipientSubscriber"},
    {"TabsSetOwnerInterviewerPopupMenu", "TabsSetOwnerInterviewerDistributionList", "TabsSetOwnerInterviewerSubscriber"},
    {"TabsSetRecipientInterviewerPopupMenu", "TabsSetRecipientInterviewerDistributionList",
     "TabsSetRecipientInterviewerSubscriber"},
};

// Owner commands write the administrator columns; recipient commands write the recipient columns.
QString idColumn(bool owner)
{
    return owner ? QStringLiteral("AdministratorObjectID") : QStringLiteral("RecipientObjectID");
}

QString typeColumn(bool owner)
{
    return owner ? QStringLiteral("AdministratorObjectIDType") : QStringLiteral("RecipientObjectIDType");
}

} // namespace

// The four Popup entries follow the same order as kPopups and the PopupIndex values used below;
// the bool says whether the entry sets the owner.
OwnerRecipientCommands::OwnerRecipientCommands(ProfileObjects& objects, DialogOperations* dialogs, QWidget* window)
    : m_objects(objects),
      m_dialogs(dialogs),
      m_popups{{{Kind::CallHandler, true}, {Kind::CallHandler, false}, {Kind::Interviewer, true}, {Kind::Interviewer, false}}}
{
    for (size_t i = 0; i < m_popups.size(); ++i) {
        Popup& p = m_popups[i];
        // Each menu is a child of the window, which deletes it.
        p.menu = new QMenu(window);
        p.menu->setObjectName(QString::fromLatin1(kPopups[i].menu));
        p.distributionList = p.menu->addAction(QStringLiteral("Distribution List"));
        p.distributionList->setObjectName(QString::fromLatin1(kPopups[i].distributionList));
        p.subscriber = p.menu->addAction(QStringLiteral("Subscriber"));
        p.subscriber->setObjectName(QString::fromLatin1(kPopups[i].subscriber));
        // Checkable, so openPopup can show which kind of party is stored now.
        for (QAction* item : {p.distributionList, p.subscriber})
            item->setCheckable(true);
    }
    UserPrompts& prompts = m_objects.state().prompts;
    // Each menu item runs its command through connectGuarded with the shared prompts.
    auto on = [&](QAction* item, void (OwnerRecipientCommands::*command)()) {
        connectGuarded(prompts, item, &QAction::triggered, this, [this, command] { (this->*command)(); });
    };
    on(m_popups[HandlerOwner].distributionList, &OwnerRecipientCommands::TabsSetOWnerHandlerDL_Click);
    on(m_popups[HandlerOwner].subscriber, &OwnerRecipientCommands::TabsSetOwnerHandlerSubscriber_Click);
    on(m_popups[HandlerRecipient].distributionList, &OwnerRecipientCommands::TabsSetHandlerRecipientDistributionList_Click);
    on(m_popups[HandlerRecipient].subscriber, &OwnerRecipientCommands::TabsSetHandlerRecipientSubscriber_Click);
    on(m_popups[InterviewerOwner].distributionList, &OwnerRecipientCommands::TabsSetOwnerInterviewerDistributionList_Click);
    on(m_popups[InterviewerOwner].subscriber, &OwnerRecipientCommands::TabsSetOwnerInterviewerSubscriber_Click);
    on(m_popups[InterviewerRecipient].distributionList, &OwnerRecipientCommands::TabsSetRecipientInterviewerDistributionList_Click);
    on(m_popups[InterviewerRecipient].subscriber, &OwnerRecipientCommands::TabsSetRecipientInterviewerSubscriber_Click);
}

void OwnerRecipientCommands::connectTo(const ProfileControls& c)
{
    m_popups[HandlerOwner].box = c.txtHandlerProfileOwner;
    m_popups[HandlerRecipient].box = c.txtHandlerMessagesRecipient;
    m_popups[InterviewerOwner].box = c.txtInterviewerOwner;
    m_popups[InterviewerRecipient].box = c.txtInterviewerRecipient;
    UserPrompts& prompts = m_objects.state().prompts;
    auto on = [&](QAbstractButton* button, void (OwnerRecipientCommands::*click)()) {
        connectGuarded(prompts, button, &QAbstractButton::clicked, this, [this, click] { (this->*click)(); });
    };
    on(c.cmdHandlerChangeOwner, &OwnerRecipientCommands::cmdHandlerChangeOwner_Click);
    on(c.cmdHandlerMessagesChangeRecipient, &OwnerRecipientCommands::cmdHandlerMessagesChangeRecipient_Click);
    on(c.cmdInterviewerProfileSetOwner, &OwnerRecipientCommands::cmdInterviewerProfileSetOwner_Click);
    on(c.cmdInterviewerProfileSetRecipient, &OwnerRecipientCommands::cmdInterviewerProfileSetRecipient_Click);
}

void OwnerRecipientCommands::cmdHandlerChangeOwner_Click()
{
    openPopup(HandlerOwner);
}

void OwnerRecipientCommands::cmdHandlerMessagesChangeRecipient_Click()
{
    openPopup(HandlerRecipient);
}

void OwnerRecipientCommands::cmdInterviewerProfileSetOwner_Click()
{
    openPopup(InterviewerOwner);
}

void OwnerRecipientCommands::cmdInterviewerProfileSetRecipient_Click()
{
    openPopup(InterviewerRecipient);
}

void OwnerRecipientCommands::openPopup(PopupIndex index)
{
    // Example: a stored type of 1 checks Subscriber; a type of 2 or Null checks Distribution List;
    // a call handler whose owner id is Null checks neither.
    const Popup& p = m_popups[size_t(index)];
    const QString id = m_objects.editedId(p.kind);
    if (id.isEmpty())
        return;
    Recordset& rs = m_objects.recordset(p.kind);
    bool subscriber = false;
    bool neither = false;
    runStepSilently([&] {
        m_objects.positionOn(p.kind, id);
        // A call handler without an owner has neither kind checked.
        neither = index == HandlerOwner && rs.field(idColumn(true)).isNull();
        const Variant type = rs.field(typeColumn(p.owner));
        subscriber = !type.isNull() && type.toDouble() == 1;
    });
    // Exactly one item is checked unless neither applies.
    p.subscriber->setChecked(!neither && subscriber);
    p.distributionList->setChecked(!neither && !subscriber);
    // The menu opens at the mouse pointer, and this method returns at once; the choice arrives
    // later through the item's triggered signal.
    p.menu->popup(QCursor::pos());
}

void OwnerRecipientCommands::TabsSetOWnerHandlerDL_Click()
{
    // A distribution-list pick needs no subscriber lookup, so no missing-subscriber message is
    // passed.
    assign(HandlerOwner, false, QStringLiteral("TabsSetOWnerHandlerDL_Click"), QString());
}

void OwnerRecipientCommands::TabsSetOwnerHandlerSubscriber_Click()
{
    assign(HandlerOwner, true, QStringLiteral("TabsSetOwnerHandlerSubscriber_Click"),
           QStringLiteral("Error in TabSetOwnerSubscriber- could not find subscriber object for primary call handler:"));
}

void OwnerRecipientCommands::TabsSetHandlerRecipientDistributionList_Click()
{
    assign(HandlerRecipient, false, QStringLiteral("TabsSetHandlerRecipientDistributionList_Click"), QString());
}

void OwnerRecipientCommands::TabsSetHandlerRecipientSubscriber_Click()
{
    assign(HandlerRecipient, true, QStringLiteral("TabsSetHandlerRecipientSubscriber_Click"),
           QStringLiteral("Error in TabSetHandlerRecipientSubscriber- could not find subscriber object for primary call handler:"));
}

void OwnerRecipientCommands::TabsSetOwnerInterviewerDistributionList_Click()
{
    assign(InterviewerOwner, false, QStringLiteral("TabsSetOwnerInterviewerDistributionList_Click"), QString());
}

void OwnerRecipientCommands::TabsSetOwnerInterviewerSubscriber_Click()
{
    assign(InterviewerOwner, true, QStringLiteral("TabsSetOwnerInterviewerSubscriber_Click"),
           QStringLiteral("Error in TabSetOwnerInterviewerSubscriber- could not find subscriber object for primary call handler:"));
}

void OwnerRecipientCommands::TabsSetRecipientInterviewerDistributionList_Click()
{
    assign(InterviewerRecipient, false, QStringLiteral("TabsSetRecipientInterviewerDistributionList_Click"), QString());
}

void OwnerRecipientCommands::TabsSetRecipientInterviewerSubscriber_Click()
{
    assign(InterviewerRecipient, true, QStringLiteral("TabsSetRecipientInterviewerSubscriber_Click"),
           QStringLiteral(
               "Error in TabSetRecipientInterviewerSubscriber- could not find subscriber object for primary call handler:"));
}

// missingSubscriberMessage is shown, followed by the picked id, when a subscriber search names a
// call handler that no subscriber row points to.
void OwnerRecipientCommands::assign(PopupIndex index, bool subscriber, const QString& procedure,
                                    const QString& missingSubscriberMessage)
{
    const Popup& p = m_popups[size_t(index)];
    const QString handler = m_objects.editedId(p.kind);
    // Without dialogs no party can be picked, so nothing is written.
    if (!m_dialogs || handler.isEmpty())
        return;
    SharedState& state = m_objects.state();
    const DialogOperations::SearchResult picked =
        subscriber ? m_dialogs->frmSubscriberSearch() : m_dialogs->frmDistributionListSearch();
    // A dialog closed by its frame hands back no object either: that is a Cancel.
    if (picked.bCancelHit || picked.strObjectID.isEmpty())
        return;
    // The pick belongs to the handler shown when the button was pressed, and to no other.
    if (m_objects.editedId(p.kind).compare(handler, Qt::CaseInsensitive) != 0)
        return;
    // Errors from the lookup and from the write are both reported with the name of the command.
    const StepErrors errors(QStringLiteral("Error in ") + procedure + QStringLiteral(": "));

    QString newId = picked.strObjectID;
    QString newName = picked.strDisplayName;
    // The type column holds 2 for a distribution list and 1 for a subscriber.
    int newType = 2;
    if (subscriber) {
        // The dialog names the subscriber's own call handler; the subscriber is stored by its own id.
        Recordset& subscribers = state.cache.rsSubscriber;
        bool found = false;
        // The subscriber search starts at the first unfiltered row; if the step fails, the error
        // is reported and nothing is written.
        if (!runStep(state.prompts, errors, [&] {
                subscribers.clearFilter();
                subscribers.moveFirst();
                found = subscribers.find(QStringLiteral("CallHandlerObjectID"), picked.strObjectID);
                if (found) {
                    newId = subscribers.field(QStringLiteral("SubscriberObjectID")).toText();
                    newName = subscribers.field(QStringLiteral("DisplayName")).textOrEmpty();
                }
            }))
            return;
        if (!found) {
            state.prompts.msgBox(missingSubscriberMessage + picked.strObjectID);
            return;
        }
        newType = 1;
    }

    Recordset& rs = m_objects.recordset(p.kind);
    // The id and type are set together in one row update; a failed referenced-row check fails the
    // whole update, so neither column changes.
    const ProfileObjects::Outcome written = m_objects.write(p.kind, handler, errors, [&] {
        rs.setField(idColumn(p.owner), newId);
        rs.setField(typeColumn(p.owner), newType);
        // Another program may have deleted the party since the search found it.
        if (subscriber)
            rs.requireReferenced(QStringLiteral("Subscriber"), QStringLiteral("SubscriberObjectID"), newId);
        else
            rs.requireReferenced(QStringLiteral("DistributionList"), QStringLiteral("SystemDListObjectID"), newId);
    });
    // A refused write puts the stored party back into the box; Gone leaves the box alone because
    // the object no longer exists.
    if (written == ProfileObjects::Outcome::Refused)
        showStored(p, handler);
    if (written != ProfileObjects::Outcome::Done)
        return;
    Variant storedType;
    runStepSilently([&] { storedType = rs.field(typeColumn(p.owner)); });
    m_objects.log(p.kind, handler, typeColumn(p.owner), logNumber(storedType));
    // A call handler's id is logged with the picked display name added; an interviewer's id is
    // logged as read back from its row.
    if (p.kind == Kind::CallHandler) {
        m_objects.log(p.kind, handler, idColumn(p.owner), newId + QStringLiteral(" Display Name=") + newName);
    } else {
        Variant storedId;
        runStepSilently([&] { storedId = rs.field(idColumn(p.owner)); });
        m_objects.log(p.kind, handler, idColumn(p.owner), storedId);
    }
    // For a subscriber this is the subscriber row's name, not the name the dialog gave.
    p.box->setText(newName);
}

// Shows the party stored for the object, read again through showStored for both columns. The name
// comes from the subscriber or distribution-list row that GetOwnerObjectType reports; a Null id or
// an unknown kind leaves the box empty.
void OwnerRecipientCommands::showStored(const Popup& p, const QString& handler)
{
    RecordsetCache& cache = m_objects.state().cache;
    Recordset& rs = m_objects.recordset(p.kind);
    QString name;
    runStepSilently([&] {
        m_objects.positionOn(p.kind, handler);
        rs.showStored({idColumn(p.owner), typeColumn(p.owner)}, [&] {
            const Variant id = rs.field(idColumn(p.owner));
            if (!id.isNull()) {
                // The lookup moves the subscribers, which stay where the command left them.
                const RecordsetPosition subscriber(cache.rsSubscriber, QStringLiteral("SubscriberObjectID"));
                // The name is read from the current row of the matching recordset right after this
                // lookup.
                const qint16 kind = GetOwnerObjectType(cache, id.toText());
                if (kind == OwnerObjectType::Subscriber)
                    name = cache.rsSubscriber.field(QStringLiteral("DisplayName")).textOrEmpty();
                else if (kind == OwnerObjectType::DistributionList)
                    name = cache.rsDistributionList.field(QStringLiteral("DisplayName")).textOrEmpty();
            }
            p.box->setText(name);
        });
    });
}
