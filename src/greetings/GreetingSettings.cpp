/*
 * Writes the switch, caller-input and list choices of each greeting on the call-handler and
 * subscriber pages into the greeting's messaging rule. connectPage hooks each greeting's check
 * boxes and lists to per-page handlers, which all lead to one of three shared routines given the
 * page's kind, controls and error texts. Each routine does nothing while the pane loads or shows
 * no handler; otherwise it positions rsMessagingRule through EditorRows and compares the stored
 * value with the control. Check boxes write only when the two differ, while lists mark a matching
 * value as shown and write in every case. A refused write puts the stored value back on the
 * control without running its handler.
 */
#include "greetings/GreetingSettings.h"

#include "data/SharedState.h"
#include "data/StoredValues.h"
#include "db/RowUpdate.h"
#include "greetings/EditorRows.h"
#include "pane/PaneOperations.h"
#include "runtime/ErrorHandling.h"
#include "runtime/SlotGuard.h"
#include "system/Clock.h"
#include "widgets/FieldValidation.h"
#include "widgets/ShowQuietly.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// The prefixes of the errors shown for the handler page. The two "unable to find" texts are
// followed by the greeting id that was not found.
const GreetingSettings::Texts kHandlerTexts = {
    "Error in chkHandlerGreetingEnabled_Click:",
    "Error in chkHandlerGreetingAllowUserInput_Click:",
    "Error in cmbHandlerGreetingSource_Validate:",
    "Error in cmbHandlerGreetingRepeat_Validate:",
    "Error in cmbHandlerGreetingSource - unable to find Messaging rule objectID=",
    "Error in cmbHandlerGreetingsRepeat_Validate - unable to find Messaging rule objectID=",
};

const GreetingSettings::Texts kSubscriberTexts = {
    "Error in chkSubscriberGreetingEnabled_Click:",
    "Error in chkSubscriberGreetingAllowInput_Cick:",
    "Error in cmbSubscriberGreetingSource_Validate:",
    "Error in cmbSubscriberGreetingsRepeat_Validate:",
    "Error in cmbSubscriberGreetingSource_Validate - unable to find Messaging rule objectID=",
    "Error in cmbSubscriberGreetingsRepeat_Validate - unable to find Messaging rule objectID=",
};

bool ticked(const QCheckBox* box)
{
    // A partly checked box counts as off.
    return box->checkState() == Qt::Checked;
}

// The controls of a greeting that only count while it is switched on.
void followSwitch(const GreetingControls& c, bool on)
{
    // Reply wait, its change, caller input, repeat and source all follow the switch together.
    for (QWidget* w : std::initializer_list<QWidget*>{c.afterGreeting, c.changeAfterGreeting, c.allowInput, c.repeat, c.source})
        w->setEnabled(on);
}

// After a refused write a box shows what is stored again, without running its handler; that is
// what the user sees now.
void showStored(Recordset& rules, const QString& column, QCheckBox* box, const std::function<bool(const Variant&)>& on)
{
    // The box shows the predicate applied to the stored value, and the column is marked as shown
    // with that value.
    runStepSilently([&] { rules.showStored({column}, [&] { showQuietly(box, on(rules.field(column))); }); });
}

} // namespace

GreetingSettings::GreetingSettings(SharedState& state, PaneOperations& pane)
    : m_state(state),
      m_pane(pane)
{
}

void GreetingSettings::connectHandlerPage(const GreetingPageControls& controls)
{
    m_handlerPage = Page{EditorPage::CallHandler, controls, &kHandlerTexts};
    connectPage(m_handlerPage);
}

void GreetingSettings::connectSubscriberPage(const GreetingPageControls& controls)
{
    m_subscriberPage = Page{EditorPage::Subscriber, controls, &kSubscriberTexts};
    connectPage(m_subscriberPage);
}

void GreetingSettings::connectPage(const Page& page)
{
    // The page's kind picks which set of handlers runs. Each lambda keeps its own index i, so
    // every greeting reaches its own row.
    const bool handler = page.kind == EditorPage::CallHandler;
    UserPrompts& prompts = m_state.prompts;
    for (int i = 0; i < GreetingCount; ++i) {
        const GreetingControls& c = page.controls.greetings[size_t(i)];
        connectGuarded(prompts, c.enabled, &QCheckBox::stateChanged, this, [this, handler, i] {
            handler ? chkHandlerGreetingEnabled_Click(i) : chkSubscriberGreetingEnabled_Click(i);
        });
        connectGuarded(prompts, c.allowInput, &QCheckBox::stateChanged, this, [this, handler, i] {
            handler ? chkHandlerGreetingAllowUserInput_Click(i) : chkSubscriberGreetingAllowInput_Click(i);
        });
        // The cancel flag is passed on, but the routines leave it untouched, so validation never
        // holds the focus.
        m_pane.fieldValidation().watch(c.source, this, [this, handler, i](bool& cancel) {
            handler ? cmbHandlerGreetingSource_Validate(i, cancel) : cmbSubscriberGreetingSource_Validate(i, cancel);
        });
        m_pane.fieldValidation().watch(c.repeat, this, [this, handler, i](bool& cancel) {
            handler ? cmbHandlerGreetingRepeat_Validate(i, cancel) : cmbSubscriberGreetingsRepeat_Validate(i, cancel);
        });
    }
}

void GreetingSettings::chkHandlerGreetingEnabled_Click(int Index)
{
    enabledClick(m_handlerPage, Index);
}

void GreetingSettings::chkHandlerGreetingAllowUserInput_Click(int Index)
{
    allowInputClick(m_handlerPage, Index);
}

void GreetingSettings::cmbHandlerGreetingSource_Validate(int Index, bool&)
{
    listValidate(m_handlerPage, Index, ListColumn::PlayWhat);
}

void GreetingSettings::cmbHandlerGreetingRepeat_Validate(int Index, bool&)
{
    listValidate(m_handlerPage, Index, ListColumn::Reprompts);
}

void GreetingSettings::chkSubscriberGreetingEnabled_Click(int Index)
{
    enabledClick(m_subscriberPage, Index);
}

void GreetingSettings::chkSubscriberGreetingAllowInput_Click(int Index)
{
    allowInputClick(m_subscriberPage, Index);
}

void GreetingSettings::cmbSubscriberGreetingSource_Validate(int Index, bool&)
{
    listValidate(m_subscriberPage, Index, ListColumn::PlayWhat);
}

void GreetingSettings::cmbSubscriberGreetingsRepeat_Validate(int Index, bool&)
{
    listValidate(m_subscriberPage, Index, ListColumn::Reprompts);
}

void GreetingSettings::enabledClick(const Page& page, int index)
{
    const GreetingControls& c = page.controls.greetings.at(size_t(index));
    const bool on = ticked(c.enabled);
    // The dependent controls follow the box at once, even while loading or with no handler shown,
    // so a load that ticks the box also sets their enabled state.
    followSwitch(c, on);

    const QString handler = m_pane.ShownCallHandlerID(page.kind);
    if (m_pane.LoadInProgress() || handler.isEmpty())
        return;
    RecordsetCache& cache = m_state.cache;
    Recordset& rules = cache.rsMessagingRule;
    const StepErrors errors(QString::fromLatin1(page.texts->enabledError));
    bool storedOn = false;
    if (!runStep(m_state.prompts, errors, [&] {
            EditorRows::findGreeting(cache, handler, index);
            // Whether the stored rule is on is judged by TimeExpires against the clock's present
            // time.
            storedOn = isRuleOn(rules.field(QStringLiteral("TimeExpires")), m_state.environment.clock.now());
        }))
        return;
    // The box already agrees with the row, so nothing is written; the stored value is only marked
    // as on show.
    if (storedOn == on) {
        EditorRows::markStoredAsShown(rules, QStringLiteral("TimeExpires"));
        return;
    }
    if (!writeRow(m_state.prompts, errors, rules, [&] {
            // Switching on clears TimeExpires to Null; switching off writes the SwitchedOff date
            // text.
            rules.setField(QStringLiteral("TimeExpires"), on ? Variant::null() : Variant(EditorRows::SwitchedOff));
        })) {
        // The refused write has read the row again: another program may have switched it too.
        const QDateTime now = m_state.environment.clock.now();
        // The present time is read once here, so the restored box and the check it is based on use
        // the same moment.
        showStored(rules, QStringLiteral("TimeExpires"), c.enabled, [&](const Variant& stored) { return isRuleOn(stored, now); });
        // The dependent controls are set again, from the box as it was restored.
        followSwitch(c, ticked(c.enabled));
        return;
    }
    runStep(m_state.prompts, errors, [&] { logChange(QStringLiteral("TimeExpires"), rules.field(QStringLiteral("TimeExpires"))); });
}

void GreetingSettings::allowInputClick(const Page& page, int index)
{
    const QString handler = m_pane.ShownCallHandlerID(page.kind);
    if (m_pane.LoadInProgress() || handler.isEmpty())
        return;
    const GreetingControls& c = page.controls.greetings.at(size_t(index));
    RecordsetCache& cache = m_state.cache;
    Recordset& rules = cache.rsMessagingRule;
    const StepErrors errors(QString::fromLatin1(page.texts->allowInputError));
    bool ignored = false; // a Null, or any code but 0, ignores the caller's digits
    if (!runStep(m_state.prompts, errors, [&] {
            EditorRows::findGreeting(cache, handler, index);
            ignored = !holdsCode(rules.field(QStringLiteral("IgnoreDigits")), 0);
        }))
        return;
    const bool allow = ticked(c.allowInput);
    // Box and row agree when allow differs from ignored. For example, a stored 1 gives ignored
    // true, and an unticked box gives allow false, so nothing is written.
    if (allow != ignored) {
        EditorRows::markStoredAsShown(rules, QStringLiteral("IgnoreDigits"));
        return;
    }
    // Allowing input writes 0 and ignoring it writes 1.
    if (!writeRow(m_state.prompts, errors, rules, [&] { rules.setField(QStringLiteral("IgnoreDigits"), allow ? 0 : 1); })) {
        showStored(rules, QStringLiteral("IgnoreDigits"), c.allowInput, [](const Variant& stored) { return holdsCode(stored, 0); });
        return;
    }
    runStep(m_state.prompts, errors, [&] {
        // The logged value is the stored number turned into text.
        logChange(QStringLiteral("IgnoreDigits"), strNumberText(rules.field(QStringLiteral("IgnoreDigits")).toDouble()));
    });
}

void GreetingSettings::listValidate(const Page& page, int index, ListColumn column)
{
    const QString handler = m_pane.ShownCallHandlerID(page.kind);
    if (m_pane.LoadInProgress() || handler.isEmpty())
        return;
    const GreetingControls& c = page.controls.greetings.at(size_t(index));
    const bool source = column == ListColumn::PlayWhat;
    QComboBox* list = source ? c.source : c.repeat;
    const QString name = source ? QStringLiteral("PlayWhat") : QStringLiteral("Reprompts");
    RecordsetCache& cache = m_state.cache;
    Recordset& rules = cache.rsMessagingRule;
    const StepErrors errors(QString::fromLatin1(source ? page.texts->sourceError : page.texts->repeatError));

    // The row is found through the greeting's hidden object-id box rather than by index, and that
    // id goes into the message when no row matches.
    const QString id = c.objectId->text();
    bool found = false;
    if (!runStep(m_state.prompts, errors, [&] {
            EditorRows::findGreetingById(cache, handler, id);
            found = !rules.isEOF();
        }))
        return;
    if (!found) {
        m_state.prompts.msgBox(QString::fromLatin1(source ? page.texts->sourceMissing : page.texts->repeatMissing) + id);
        return;
    }
    // A list that shows no entry (the stored code was one it lacks) has nothing to write.
    const int position = list->currentIndex();
    if (position < 0)
        return;
    // A list that already matches is marked as showing the stored code, and the write below still
    // runs.
    runStepSilently([&] {
        if (holdsCode(rules.field(name), position))
            EditorRows::markStoredAsShown(rules, name);
    });
    // The code written is the list position: the third entry writes 2.
    if (!writeRow(m_state.prompts, errors, rules, [&] { rules.setField(name, position); })) {
        // The list goes back to what is stored; a code it lacks shows as no entry.
        runStepSilently([&] {
            rules.showStored({name}, [&] {
                const qint64 stored = rules.field(name).toInt64();
                // For example, a stored 7 in a list of five entries shows as no entry (-1).
                showQuietly(list, stored >= 0 && stored < list->count() ? int(stored) : -1);
            });
        });
        return;
    }
    runStep(m_state.prompts, errors, [&] { logChange(name, strNumberText(rules.field(name).toDouble())); });
}

void GreetingSettings::logChange(const QString& column, const Variant& value)
{
    RecordsetCache& cache = m_state.cache;
    // The aliases come from wherever rsMessagingRule and rsCallHandler stand, so this runs while
    // they are still positioned on the greeting just written. The subscriber page logs under
    // CallHandler as well.
    m_state.changeLog.LogChange(QStringLiteral("UPDATE"), QStringLiteral("MessagingRule"),
                                cache.rsMessagingRule.field(QStringLiteral("Alias")), QStringLiteral("CallHandler"),
                                cache.rsCallHandler.field(QStringLiteral("Alias")), column, value);
}
