/*
 * Writes the shown state of one transfer rule to its contact rule row and logs each written
 * column. setRules must run first: it builds the rules that save uses, and a default rule holds no
 * texts or controls. When the write is refused, showStored puts the row's stored values back into
 * the controls with their handlers quiet, so the page and the database agree again.
 */
#include "greetings/TransferRuleSave.h"

#include "data/ChangeLog.h"
#include "data/SharedState.h"
#include "data/StoredValues.h"
#include "data/TransferRuleCodes.h"
#include "db/RowUpdate.h"
#include "greetings/EditorRows.h"
#include "pane/PaneOperations.h"
#include "system/Clock.h"
#include "widgets/ShowQuietly.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

// The number a text begins with, as the runtime's Val reads it; 0 when it begins with none.
double leadingNumber(const QString& text)
{
    // Examples: "12 rings" gives 12, " 3.5" gives 3.5, ".5" gives 0.5, "-2" gives -2, and "abc" or
    // an empty text gives 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

// After a refused write the controls show the rule as the database keeps it, their handlers
// quiet, so that what is seen is what is stored and what the next save is checked against.
void showStored(const ShownTransferRule& shown, Recordset& rule, const QDateTime& now)
{
    const TransferRuleControls& c = shown.controls;
    // TimeExpires is restored only for a rule with an enabled box, the same set of columns the
    // save writes.
    QStringList columns{QStringLiteral("Action"), QStringLiteral("TransferType"), QStringLiteral("TransferRings"),
                        QStringLiteral("Extension")};
    if (c.enabled)
        columns += QStringLiteral("TimeExpires");
    runStepSilently([&] {
        rule.showStored(columns, [&] {
            const bool on = isRuleOn(rule.field(QStringLiteral("TimeExpires")), now);
            const bool ringsPhone = holdsCode(rule.field(QStringLiteral("Action")), TransferAction::RingPhone);
            const qint16 type = shownTransferType(rule.field(QStringLiteral("TransferType")));
            const Variant rings = rule.field(QStringLiteral("TransferRings"));
            const QString extension = rule.field(QStringLiteral("Extension")).textOrEmpty();
            showQuietly(c.transferString, extension);
            showQuietly(c.ringsToWait, rings.isNull() ? QString() : numberText(rings.toDouble()));
            chooseTransferType(c, type);
            chooseQuietly(ringsPhone ? c.attemptRingPhone : c.sendToGreeting);
            // A page without the enabled box shows its rule as on, whatever it stores.
            const bool switchable = !c.enabled || on;
            if (c.enabled)
                showQuietly(c.enabled, on);
            c.attemptRingPhone->setEnabled(switchable);
            c.sendToGreeting->setEnabled(switchable);
            // The transfer fields are usable only on a rule that is on and rings the phone.
            for (QWidget* w : std::initializer_list<QWidget*>{c.transferType, c.ringsToWait, c.transferString})
                w->setEnabled(switchable && ringsPhone);
        });
    });
}

} // namespace

TransferRuleSave::TransferRuleSave(SharedState& state, PaneOperations& pane)
    : m_state(state),
      m_pane(pane)
{
}

void TransferRuleSave::setRules(const HandlerTransferControls& handler, const TransferRuleControls& subscriber)
{
    m_handler = handlerTransferRules(handler);
    m_subscriber = subscriberTransferRule(subscriber);
}

void TransferRuleSave::SaveAllHandlerContactRuleSettings(int index)
{
    // An index outside 0 to TransferRuleCount - 1 is ignored.
    if (index >= 0 && index < TransferRuleCount)
        save(m_handler[size_t(index)]);
}

void TransferRuleSave::SaveAllSubscriberContactRuleSettings()
{
    save(m_subscriber);
}

void TransferRuleSave::save(const ShownTransferRule& shown)
{
    const QString handler = m_pane.ShownCallHandlerID(shown.page);
    // Nothing is written during a load or when the page shows no handler, the same conditions the
    // click handlers test.
    if (m_pane.LoadInProgress() || handler.isEmpty())
        return;
    const TransferRuleControls& c = shown.controls;
    RecordsetCache& cache = m_state.cache;
    Recordset& rule = cache.rsContactRule;
    const StepErrors errors = shown.errors(shown.texts->saveError);
    if (!runStep(m_state.prompts, errors, [&] { EditorRows::findTransferRule(cache, handler, shown.index); }))
        return;
    const bool written = writeRow(m_state.prompts, errors, rule, [&] {
        // A checked box writes a null expiry and a cleared one writes EditorRows::SwitchedOff;
        // without the enabled box the stored expiry is left alone.
        if (c.enabled)
            rule.setField(QStringLiteral("TimeExpires"),
                          c.enabled->checkState() == Qt::Checked ? Variant::null() : Variant(EditorRows::SwitchedOff));
        rule.setField(QStringLiteral("Action"),
                      int(c.attemptRingPhone->isChecked() ? TransferAction::RingPhone : TransferAction::SendToGreeting));
        rule.setField(QStringLiteral("TransferType"),
                      int(showsTransferType(c, TransferType::Release) ? TransferType::Release : TransferType::Supervised));
        // Rings are the ring box's leading number, so an empty box writes 0 and "4" writes 4.
        rule.setField(QStringLiteral("TransferRings"), leadingNumber(c.ringsToWait->text()));
        rule.setField(QStringLiteral("Extension"), Variant(c.transferString->text()));
    });
    // A refused write leaves the controls showing the stored row instead of the refused values.
    if (!written) {
        showStored(shown, rule, m_state.environment.clock.now());
        return;
    }
    const struct {
        const char* column;
        bool number;
    } columns[] = {{"TimeExpires", false}, {"Action", true}, {"TransferType", true}, {"TransferRings", true}, {"Extension", false}};
    for (const auto& column : columns) {
        const QString name = QString::fromLatin1(column.column);
        // The expiry was not written for a rule without the enabled box, so it is not logged
        // either.
        if (!c.enabled && name == QLatin1String("TimeExpires"))
            continue;
        runStep(m_state.prompts, errors, [&] {
            const Variant value = rule.field(name);
            m_state.changeLog.LogChange(QStringLiteral("UPDATE"), QStringLiteral("ContactRule"),
                                        rule.field(QStringLiteral("Alias")), QStringLiteral("CallHandler"),
                                        cache.rsCallHandler.field(QStringLiteral("Alias")), name,
                                        column.number ? logNumber(value) : value);
        });
    }
}
