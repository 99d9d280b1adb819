/*
 * Fills the subscriber page from the cached recordsets, given the id of the subscriber's own call
 * handler. load finds the handler row and follows its RecipientObjectID to the subscriber row,
 * then records both ids. It then shows the profile, class of service, switch, language, transfer
 * rule, greetings, message settings and exit in that order. rsContactRule and rsMessagingRule are
 * narrowed to the handler just before the steps that read them. clear empties both ids, the
 * window's object name and the page.
 */
#include "pane/SubscriberSection.h"

#include "data/SharedState.h"
#include "data/StoredValues.h"
#include "data/TransferRuleCodes.h"
#include "db/RecordsetPosition.h"
#include "greetings/GreetingOperations.h"
#include "pane/GreetingLoop.h"
#include "pane/LoadSteps.h"
#include "pane/PropertyPane.h"
#include "pane/SubscriberPage.h"
#include "pane/TransferRuleTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

const QString kCallHandlerObjectID = QStringLiteral("CallHandlerObjectID");
const QString kParentObjectID = QStringLiteral("ParentObjectID");

// rs narrowed to the rows of one handler.
void narrowToHandler(Recordset& rs, const Variant& handlerId)
{
    // The earlier filter is cleared first, so afterwards only rows whose ParentObjectID equals
    // handlerId remain, whichever handler was narrowed to before.
    step([&] { rs.clearFilter(); });
    step([&] { rs.setFilter(kParentObjectID, handlerId); });
}

} // namespace

// m_attachment makes this section the subscriber tab's load with the pane for as long as the
// section lives.
SubscriberSection::SubscriberSection(SharedState& state, PropertyPane& pane, const EnvironmentOperations& environment,
                                     GreetingOperations& greetings)
    : m_state(state),
      m_pane(pane),
      m_page(pane.subscriberPage()),
      m_environment(environment),
      m_greetings(greetings),
      m_attachment(pane, PropertyPane::SubscriberTab, *this)
{
}

void SubscriberSection::clear()
{
    // Both ids are emptied, so shownObjectID and shownSubscriberID report no object until a later
    // load gets far enough to set them.
    m_shown.clear();
    m_shownSubscriber.clear();
    m_pane.setCurrentObjectName(QString());
    m_page.clear();
}

void SubscriberSection::load(const QString& strObjectID)
{
    RecordsetCache& cache = m_state.cache;
    Recordset& ch = cache.rsCallHandler;
    // A missing handler or subscriber row ends the load with a message before m_shown and
    // m_shownSubscriber are set, so they keep what they held before.
    if (!findFromFirst(ch, kCallHandlerObjectID, strObjectID)) {
        m_state.prompts.msgBox(QStringLiteral("Error in LoadTabInfo. Couldn't find handler in database:"));
        return;
    }
    Variant recipient;
    step([&] { recipient = ch.field(QStringLiteral("RecipientObjectID")); });
    if (!findFromFirst(cache.rsSubscriber, QStringLiteral("SubscriberObjectID"), recipient)) {
        m_state.prompts.msgBox(QStringLiteral("Error in LoadTabInfo. Couldn't find mail user in database:")
                               + recipient.textOrEmpty());
        return;
    }
    // Taken only once both rows are found, and restored near the end of load after the rule and
    // greeting steps, so rsCallHandler finishes on this handler's row.
    RecordsetPosition handler(ch, kCallHandlerObjectID);
    Variant handlerId;
    step([&] {
        handlerId = ch.field(kCallHandlerObjectID);
        m_shown = handlerId.toText();
        m_shownSubscriber = cache.rsSubscriber.field(QStringLiteral("SubscriberObjectID")).toText();
    });

    showProfile();
    showClassOfService();
    step([&] {
        qint64 index = 0;
        step([&] { index = cache.rsSubscriber.field(QStringLiteral("switchid")).toInt64(); });
        // A switch the server does not list leaves the box as it is.
        if (index < 0 || index >= m_state.SwitchNames.size())
            return;
        // Example: with three switch names, switchid 2 shows the third name, while 3 or -1 leaves
        // the text as it was.
        m_page.txtSubscriberProfileSwitch->setText(m_state.SwitchNames[int(index)]);
    });
    step([&] {
        m_page.txtSubscriberProfileLanguage->setText(
            languageName(ch.field(QStringLiteral("Language")), m_state.DefaultTUILanguage, m_environment));
    });

    // The contact rules are narrowed to this handler before showTransferRule searches them by
    // alias, so the rule it finds belongs to this handler.
    narrowToHandler(cache.rsContactRule, handlerId);
    showTransferRule();

    narrowToHandler(cache.rsMessagingRule, handlerId);
    const GreetingLoopPage greetings{EditorPage::Subscriber, m_page.tabSubscriberGreetings, m_page.greeting,
                                     [this] { m_greetings.tabSubscriberGreetings_Click(0); }};
    LoadGreetings(m_state, greetings);

    showMessageSettings(m_state, {m_page.txtSubscriberMessagesMaxMessageLength, m_page.chkSubscriberMessagesCanEditMessages,
                                  m_page.cmbSubscriberMessagesCanMarkUrgent, m_page.txtSubscriberMessagesAfterMessageAction});
    step([&] { handler.restore(); });
    step([&] { m_page.tabSubscriberDetails_Click(0); });
    showExit();
}

void SubscriberSection::showProfile()
{
    Recordset& ch = m_state.cache.rsCallHandler;
    Recordset& subscriber = m_state.cache.rsSubscriber;
    step([&] { m_pane.setCurrentObjectName(subscriber.field(QStringLiteral("DisplayName")).toText()); });
    step([&] { m_page.txtSubscriberProfileAlias->setText(subscriber.field(QStringLiteral("Alias")).toText()); });
    step([&] { m_page.txtSubscriberProfileDisplayName->setText(subscriber.field(QStringLiteral("DisplayName")).toText()); });
    step([&] { m_page.txtSubscriberProfileExtension->setText(ch.field(QStringLiteral("DTMFAccessID")).toText()); });
    step([&] { m_page.txtSubscriberProfileHomeServer->setText(subscriber.field(QStringLiteral("HomeServer")).toText()); });
    // Shown as stored: a name the list lacks leaves the list without a choice, and nothing is
    // repaired here.
    step([&] {
        QComboBox* list = m_page.cmbSubscriberProfileSchedule;
        // MatchFixedString compares the whole name ignoring letter case, so a stored name that
        // differs from a list entry only in case still selects that entry.
        const int item = list->findText(ch.field(QStringLiteral("ScheduleObjectName")).toText(), Qt::MatchFixedString);
        if (item >= 0)
            list->setCurrentIndex(item);
    });
}

void SubscriberSection::showClassOfService()
{
    RecordsetCache& cache = m_state.cache;
    Variant cos;
    step([&] { cos = cache.rsSubscriber.field(QStringLiteral("COSObjectID")); });
    // A missing class of service row shows a message with the referenced id and leaves the class
    // of service box untouched; load goes on with its remaining steps.
    if (!findFromFirst(cache.rsCOS, QStringLiteral("COSObjectID"), cos)) {
        m_state.prompts.msgBox(QStringLiteral("Error in LoadTabInfo.  Could not find COS reference:") + cos.textOrEmpty());
        return;
    }
    step([&] { m_page.txtSubscriberProfileCOS->setText(cache.rsCOS.field(QStringLiteral("TextName")).toText()); });
}

// A subscriber's transfer settings are its handler's "Alternate" rule.
void SubscriberSection::showTransferRule()
{
    Recordset& rules = m_state.cache.rsContactRule;
    // The rule is found by the fixed alias from TransferRuleAlias, not by the handler's
    // ContactRuleAlternate field, which only supplies the text of the error message.
    if (!findFromFirst(rules, QStringLiteral("Alias"), QString::fromLatin1(TransferRuleAlias[SubscriberTransferRule]))) {
        QString quoted;
        step([&] { quoted = m_state.cache.rsCallHandler.field(QStringLiteral("ContactRuleAlternate")).textOrEmpty(); });
        m_state.prompts.msgBox(QStringLiteral("Error in LoadTabInfo.  Could not find alternate contact rule:") + quoted);
        return;
    }
    TransferRuleTab& rule = *m_page.transferRule;
    step([&] { rule.transferString->setText(rules.field(QStringLiteral("Extension")).toText()); });
    step([&] { rule.ringsToWait->setText(numberText(rules.field(QStringLiteral("TransferRings")).toDouble())); });
    step([&] { rule.showTransferType(rules.field(QStringLiteral("TransferType"))); });
    step([&] {
        const Variant action = rules.field(QStringLiteral("Action"));
        QWidget* const transfer[] = {rule.transferType, rule.ringsToWait, rule.transferString};
        // Both radio buttons are enabled on every load, and the three transfer controls follow the
        // stored action: RingPhone enables them and checks attemptRingPhone, while any other
        // action checks sendToGreeting and disables them.
        rule.attemptRingPhone->setEnabled(true);
        rule.sendToGreeting->setEnabled(true);
        if (holdsCode(action, TransferAction::RingPhone)) {
            for (QWidget* w : transfer)
                w->setEnabled(true);
            rule.attemptRingPhone->setChecked(true);
        } else {
            rule.sendToGreeting->setChecked(true);
            for (QWidget* w : transfer)
                w->setEnabled(false);
        }
    });
}

void SubscriberSection::showExit()
{
    Recordset& subscriber = m_state.cache.rsSubscriber;
    step([&] {
        // A null ExitAction shows a fixed error text instead, and linkText is asked for the exit
        // link only when an action is set.
        if (subscriber.field(QStringLiteral("ExitAction")).isNull()) {
            m_page.txtSubscriberConversationExitAction->setText(QStringLiteral("Error! Exit destination not set!"));
            return;
        }
        m_page.txtSubscriberConversationExitAction->setText(linkText(m_state, subscriber, QStringLiteral("Exit")));
    });
}
