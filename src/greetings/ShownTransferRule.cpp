/*
 * Builds the transfer rule descriptions of both pages, and reads and sets a rule's type list by
 * the TransferType code each entry carries as its data.
 */
#include "greetings/ShownTransferRule.h"

#include "widgets/ShowQuietly.h"

#include <QComboBox>

namespace {

// Shared by every call handler rule; its texts and operatorFallback decide how the handlers report
// errors and fill an empty transfer string.
const TransferRuleTexts kHandlerTexts = {
    "Error in SaveAllHandlerContactRuleSettings:",
    "Error in optHandlerTransferAttemptRingPhone:",
    "optHandlerTransferSendToGreeting_click:",
    "Error in cmbHandlerTransferType_Validate:",
    "Error in txtHandlerTransferRingsToWait_Validate",
    "Error in txtHandlerTransferString_Validate:",
    "Rings to wait must be a number between 1 and 10",
    "The transfer string must contain only 0-9, '*', ',' or '#' characters",
    true,
};

// Has no send-to-greeting error text, so that handler's failures are passed over; operatorFallback
// is off.
const TransferRuleTexts kSubscriberTexts = {
    "Error in SaveAllSubscriberContactRuleSettings:",
    "Error in optSubscriberTransferAttemptToRingPhone_Click:",
    nullptr,
    "Error in cmbSubscriberTransferType_Click:",
    "Error in txtSubscriberTransferRingsToWait_Validate:",
    "Error in txtSubscriberTransferString_Validate:",
    "The rings to wait must be a number between 1 and 10",
    "The transfer string can contain 0-9, '*', ',' and '#' characters only",
    false,
};

} // namespace

std::array<ShownTransferRule, TransferRuleCount> handlerTransferRules(const HandlerTransferControls& controls)
{
    std::array<ShownTransferRule, TransferRuleCount> rules;
    for (int i = 0; i < TransferRuleCount; ++i)
        rules[size_t(i)] = ShownTransferRule{EditorPage::CallHandler, i, controls[size_t(i)], &kHandlerTexts};
    return rules;
}

ShownTransferRule subscriberTransferRule(const TransferRuleControls& controls)
{
    // The copy drops the enabled box, so the editors treat the subscriber rule as having none, and
    // neither save nor showStored touches its TimeExpires.
    TransferRuleControls single = controls;
    single.enabled = nullptr;
    return ShownTransferRule{EditorPage::Subscriber, SubscriberTransferRule, single, &kSubscriberTexts};
}

bool showsTransferType(const TransferRuleControls& controls, qint16 code)
{
    const QVariant shown = controls.transferType->currentData();
    // A list with no entry chosen has invalid current data, which matches no code.
    return shown.isValid() && shown.toInt() == code;
}

void chooseTransferType(const TransferRuleControls& controls, qint16 code)
{
    showQuietly(controls.transferType, controls.transferType->findData(int(code)));
}
