/*
 * Reacts to the transfer rule controls of both pages. Each click first updates which controls are
 * enabled, then positions the contact rule recordset on the shown rule. It then either saves
 * through TransferRuleSave or, when the stored row already holds what is now shown, only marks
 * that column as shown. connectRule wires a rule's controls to the shared handlers, and the named
 * Click methods forward to the same handlers, so one code path serves the call handler page's
 * rules and the subscriber page's single rule. Nothing is read or written while a pane load is in
 * progress or no call handler is shown.
 */
#include "greetings/TransferRuleHandlers.h"

#include "data/SharedState.h"
#include "data/StoredValues.h"
#include "data/TransferRuleCodes.h"
#include "greetings/EditorRows.h"
#include "greetings/TransferRuleSave.h"
#include "pane/PaneOperations.h"
#include "runtime/SlotGuard.h"
#include "system/Clock.h"
#include "widgets/ShowQuietly.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// A null value and an empty text both count as no value.
bool isEmptyText(const Variant& value)
{
    return value.isNull() || value.textOrEmpty().isEmpty();
}

void setEnabled(const TransferRuleControls& c, bool enabled)
{
    // Only the three controls that describe the transfer; the radio buttons and the enabled box
    // are left as they are.
    for (QWidget* w : std::initializer_list<QWidget*>{c.transferType, c.ringsToWait, c.transferString})
        w->setEnabled(enabled);
}

} // namespace

TransferRuleHandlers::TransferRuleHandlers(SharedState& state, PaneOperations& pane, TransferRuleSave& save)
    : m_state(state),
      m_pane(pane),
      m_save(save)
{
}

void TransferRuleHandlers::connectPages()
{
    for (int i = 0; i < TransferRuleCount; ++i)
        connectRule(m_save.handlerRule(i));
    connectRule(m_save.subscriberRule());
}

void TransferRuleHandlers::connectRule(const ShownTransferRule& rule)
{
    UserPrompts& prompts = m_state.prompts;
    const TransferRuleControls& c = rule.controls;
    // The lambdas capture rule by reference, so the rules TransferRuleSave hands out must live as
    // long as these connections; the subscriber rule has no enabled box to connect.
    if (c.enabled)
        connectGuarded(prompts, c.enabled, &QCheckBox::stateChanged, this, [this, &rule] { enabledClick(rule); });
    connectGuarded(prompts, c.attemptRingPhone, &QRadioButton::toggled, this, [this, &rule] { attemptRingPhoneClick(rule); });
    connectGuarded(prompts, c.sendToGreeting, &QRadioButton::toggled, this, [this, &rule] { sendToGreetingClick(rule); });
    connectGuarded(prompts, c.transferType, &QComboBox::currentIndexChanged, this, [this, &rule] { transferTypeClick(rule); });
}

// Entry points by index, and for the subscriber rule, that run the same handlers as the signals.
void TransferRuleHandlers::chkHandlerTransferEnabled_Click(int Index)
{
    enabledClick(m_save.handlerRule(Index));
}

void TransferRuleHandlers::optHandlerTransferAttemptRingPhone_Click(int Index)
{
    attemptRingPhoneClick(m_save.handlerRule(Index));
}

void TransferRuleHandlers::optHandlerTransferSendToGreeting_Click(int Index)
{
    sendToGreetingClick(m_save.handlerRule(Index));
}

void TransferRuleHandlers::cmbHandlerTransferType_Click(int Index)
{
    transferTypeClick(m_save.handlerRule(Index));
}

void TransferRuleHandlers::optSubscriberTransferAttemptToRingPhone_Click()
{
    attemptRingPhoneClick(m_save.subscriberRule());
}

void TransferRuleHandlers::optSubscriberTransferSendToGreeting_Click()
{
    sendToGreetingClick(m_save.subscriberRule());
}

void TransferRuleHandlers::cmbSubscriberTransferType_Click()
{
    transferTypeClick(m_save.subscriberRule());
}

bool TransferRuleHandlers::positioned(const ShownTransferRule& rule, const StepErrors& errors)
{
    const QString handler = m_pane.ShownCallHandlerID(rule.page);
    // Gives false without a message during a load or with no handler shown; otherwise a missing
    // rule is reported with the given errors and also gives false.
    if (m_pane.LoadInProgress() || handler.isEmpty())
        return false;
    return runStep(m_state.prompts, errors, [&] {
        EditorRows::findTransferRule(m_state.cache, handler, rule.index);
        m_state.cache.rsContactRule.field(QStringLiteral("Alias")); // a missing rule fails here
    });
}

void TransferRuleHandlers::enabledClick(const ShownTransferRule& shown)
{
    const TransferRuleControls& c = shown.controls;
    const bool checked = c.enabled->checkState() == Qt::Checked;
    // The controls follow the box before anything is read, so they change even when the database
    // step fails; the transfer fields also stay off while send-to-greeting is chosen.
    c.attemptRingPhone->setEnabled(checked);
    c.sendToGreeting->setEnabled(checked);
    setEnabled(c, checked && !c.sendToGreeting->isChecked());

    const StepErrors errors(QStringLiteral("Error in chkHandlerTransferEnabled:"));
    if (!positioned(shown, errors))
        return;
    Recordset& rule = m_state.cache.rsContactRule;
    Variant expires, extension, rings;
    if (!runStep(m_state.prompts, errors, [&] {
            expires = rule.field(QStringLiteral("TimeExpires"));
            extension = rule.field(QStringLiteral("Extension"));
            rings = rule.field(QStringLiteral("TransferRings"));
        }))
        return;
    const QDateTime now = m_state.environment.clock.now();
    // A rule stored as on is saved only when the box was cleared; a box that agrees with the row
    // just marks TimeExpires as shown.
    if (isRuleOn(expires, now)) {
        if (!checked)
            m_save.save(shown);
        else
            EditorRows::markStoredAsShown(rule, QStringLiteral("TimeExpires"));
        return;
    }
    if (!checked)
        EditorRows::markStoredAsShown(rule, QStringLiteral("TimeExpires"));
    // Cleared boxes agree with an off rule and stop here, and so does an expiry not before now;
    // only a checked box over an expired rule goes on to be saved.
    if (!checked || expires.toDate() >= now)
        return;
    // Switched on without a number to ring: the rule sends callers to the greeting; without
    // rings it transfers by release. The save writes what the controls then show.
    if (isEmptyText(extension)) {
        chooseQuietly(c.sendToGreeting);
        setEnabled(c, false);
    } else if (isEmptyText(rings)) {
        chooseTransferType(c, TransferType::Release);
    }
    m_save.save(shown);
}

void TransferRuleHandlers::attemptRingPhoneClick(const ShownTransferRule& shown)
{
    const TransferRuleControls& c = shown.controls;
    // toggled fires on both buttons of the pair; only the button being chosen acts.
    if (!c.attemptRingPhone->isChecked())
        return;
    setEnabled(c, true);
    const StepErrors errors = shown.errors(shown.texts->attemptRingPhoneError);
    if (!positioned(shown, errors))
        return;
    bool ringsPhone = false;
    Variant extension;
    if (!runStep(m_state.prompts, errors, [&] {
            ringsPhone = holdsCode(m_state.cache.rsContactRule.field(QStringLiteral("Action")), TransferAction::RingPhone);
            extension = m_state.cache.rsCallHandler.field(QStringLiteral("DTMFAccessID"));
        }))
        return;
    // The stored action already rings the phone, so there is nothing to save.
    if (ringsPhone) {
        EditorRows::markStoredAsShown(m_state.cache.rsContactRule, QStringLiteral("Action"));
        return;
    }
    // A supervised transfer with no ring count gets 4 before the save writes it.
    if (showsTransferType(c, TransferType::Supervised) && c.ringsToWait->text().isEmpty())
        c.ringsToWait->setText(QStringLiteral("4"));
    if (c.transferString->text().isEmpty()) {
        if (shown.texts->operatorFallback) {
            // A handler without an extension rings the operator.
            const QString own = extension.textOrEmpty();
            // Example: a handler whose DTMFAccessID is empty gets the string "0"; one with 1234
            // gets 1234.
            c.transferString->setText(own.isEmpty() ? QStringLiteral("0") : own);
        } else {
            // Without an extension there is nothing to ring: the box stays empty and is saved so.
            runStep(m_state.prompts, errors, [&] { c.transferString->setText(extension.toText()); });
        }
    }
    m_save.save(shown);
}

void TransferRuleHandlers::sendToGreetingClick(const ShownTransferRule& shown)
{
    const TransferRuleControls& c = shown.controls;
    // Returns when the button is cleared; otherwise the transfer fields are turned off, and the
    // row is saved only when its stored action is not already send-to-greeting.
    if (!c.sendToGreeting->isChecked())
        return;
    setEnabled(c, false);
    const StepErrors errors = shown.errors(shown.texts->sendToGreetingError);
    if (!positioned(shown, errors))
        return;
    bool toGreeting = false;
    if (!runStep(m_state.prompts, errors, [&] {
            toGreeting = holdsCode(m_state.cache.rsContactRule.field(QStringLiteral("Action")), TransferAction::SendToGreeting);
        }))
        return;
    if (!toGreeting)
        m_save.save(shown);
    else
        EditorRows::markStoredAsShown(m_state.cache.rsContactRule, QStringLiteral("Action"));
}

void TransferRuleHandlers::transferTypeClick(const ShownTransferRule& shown)
{
    const TransferRuleControls& c = shown.controls;
    const StepErrors errors = shown.errors(shown.texts->transferTypeError);
    if (!positioned(shown, errors))
        return;
    Recordset& rule = m_state.cache.rsContactRule;
    Variant expires, action, type;
    if (!runStep(m_state.prompts, errors, [&] {
            expires = rule.field(QStringLiteral("TimeExpires"));
            action = rule.field(QStringLiteral("Action"));
            type = rule.field(QStringLiteral("TransferType"));
        }))
        return;
    bool off = false;
    // Off here means a non-null expiry before now.
    if (!runStep(m_state.prompts, errors, [&] { off = !expires.isNull() && expires.toDate() < m_state.environment.clock.now(); }))
        return;
    // A choice on a rule that is off or sends callers to the greeting waits for the rule's next save.
    if (off || holdsCode(action, TransferAction::SendToGreeting))
        return;
    // Release is saved unless it is already stored; any other shown choice, including none, counts
    // as Supervised, matching the save, which writes Supervised for every choice but Release.
    if (showsTransferType(c, TransferType::Release)) {
        if (!holdsCode(type, TransferType::Release))
            m_save.save(shown);
        else
            EditorRows::markStoredAsShown(rule, QStringLiteral("TransferType"));
        return;
    }
    if (holdsCode(type, TransferType::Supervised)) {
        EditorRows::markStoredAsShown(rule, QStringLiteral("TransferType"));
        return;
    }
    // Switching to Supervised fills an empty ring count with 4, as the ring-phone handler does.
    if (c.ringsToWait->text().isEmpty())
        c.ringsToWait->setText(QStringLiteral("4"));
    m_save.save(shown);
}
