#include "widgets/FieldValidation.h"

#include "runtime/SlotGuard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMetaProperty>
#include <QScopedValueRollback>
#include <QWidget>

FieldValidation::FieldValidation(UserPrompts& prompts, QObject* parent)
    : QObject(parent),
      m_prompts(prompts)
{
}

void FieldValidation::watch(QWidget* control, QObject* context, Handler handler)
{
    m_handlers.insert(control, Watch{context, std::move(handler)});
    control->installEventFilter(this);
    connect(control, &QObject::destroyed, this, [this](QObject* gone) {
        m_handlers.remove(gone);
        m_shown.remove(gone);
    });
}

QVariant FieldValidation::shownValue(const QWidget* control)
{
    // The text of a box, the text of a list's choice, the mark of a check box.
    const QMetaProperty user = control->metaObject()->userProperty();
    return user.isValid() ? user.read(control) : QVariant();
}

namespace {

// The focus moved between controls of the window, not to or from another window, a popup or the
// menu bar.
bool movedWithinWindow(const QEvent* event)
{
    switch (static_cast<const QFocusEvent*>(event)->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

} // namespace

void FieldValidation::remember(QWidget* control)
{
    m_shown.insert(control, shownValue(control));
}

bool FieldValidation::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && m_handlers.contains(watched)) {
        // Back from another window, what the user typed before is still a change.
        if (movedWithinWindow(event))
            remember(static_cast<QWidget*>(watched));
        return false;
    }
    if (event->type() != QEvent::FocusOut || m_busy || !movedWithinWindow(event))
        return false;
    const auto it = m_handlers.constFind(watched);
    if (it == m_handlers.constEnd() || !it->context)
        return false;
    auto* control = static_cast<QWidget*>(watched);
    // A control going away, or the focus going to no control, is no move to another field.
    QWidget* next = QApplication::focusWidget();
    if (!next || next == control || control->isAncestorOf(next) || next->window() != control->window())
        return false;

    const QScopedValueRollback<bool> busy(m_busy, true);
    const QPointer<QWidget> checked(control);
    bool cancel = false;
    const Outcome outcome = check(*it, control, cancel);
    if (cancel && outcome == Outcome::Refused && checked) {
        checked->setFocus(Qt::OtherFocusReason);
        remember(checked);
    } else {
        m_shown.remove(watched);
    }
    return false;
}

FieldValidation::Outcome FieldValidation::check(const Watch& watch, QWidget* control, bool& cancel)
{
    const int told = m_prompts.messagesShown();
    const int loads = m_loads;
    const QPointer<QWidget> checked(control);
    const Handler handler = watch.handler;
    guarded(m_prompts, [&] { handler(cancel); });
    // The object the change was for is no longer the one shown: whatever the check said, there
    // is nothing left to refuse, and nothing to put the focus back into.
    if (m_loads != loads || !checked || !checked->isVisible())
        return Outcome::Replaced;
    return cancel || m_prompts.messagesShown() != told ? Outcome::Refused : Outcome::Kept;
}

QWidget* FieldValidation::focusedControl(QWidget* window) const
{
    // The window's own focus, which stays while another window (a message box just closed) is
    // the active one. It may sit in a part of the control (the line of an editable list).
    QWidget* control = window ? window->focusWidget() : nullptr;
    while (control && !m_handlers.contains(control))
        control = control->parentWidget();
    return control;
}

bool FieldValidation::editPending(QWidget* window) const
{
    QWidget* control = focusedControl(window);
    if (!control || !m_handlers.value(control).context)
        return false;
    // A control whose value cannot be read, or that took the focus unseen, is taken as changed.
    const QVariant now = shownValue(control);
    const auto shown = m_shown.constFind(control);
    return !now.isValid() || shown == m_shown.constEnd() || *shown != now;
}

void FieldValidation::shownAnew(QWidget* window)
{
    ++m_loads;
    if (QWidget* control = focusedControl(window))
        remember(control);
}

bool FieldValidation::leaveFocusedControl(QWidget* window, QWidget* next)
{
    if (m_busy)
        return true;
    QWidget* control = focusedControl(window);
    if (!control)
        return true;
    const Watch watch = m_handlers.value(control);
    if (!watch.context)
        return true;

    const QScopedValueRollback<bool> busy(m_busy, true);
    const QPointer<QWidget> checked(control);
    if (editPending(window)) {
        bool cancel = false;
        if (check(watch, control, cancel) == Outcome::Refused) {
            // A message box took the focus while it was up: it comes back to the control.
            checked->setFocus(Qt::OtherFocusReason);
            remember(checked);
            return false;
        }
    }
    m_shown.remove(control);
    // The focus may have moved meanwhile (a page hidden under it moves it on): whichever watched
    // control holds it now is left too, so nothing shown there is taken for an edit.
    if (next)
        next->setFocus(Qt::OtherFocusReason);
    else if (focusedControl(window))
        window->focusWidget()->clearFocus();
    return true;
}

void FieldValidation::leaveFocusedControlClosing(QWidget* window)
{
    const QScopedValueRollback<bool> closing(m_closing, true);
    leaveFocusedControl(window, nullptr);
}
