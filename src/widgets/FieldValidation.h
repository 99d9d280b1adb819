#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class QWidget;
class UserPrompts;

// The Validate event of a window's fields: the handler of a control runs when the focus is about
// to leave that control for another control of the same window (not when code sets the
// control, nor when another window takes the focus), and setting Cancel keeps the focus in it.
// One object serves a whole window, so that putting the focus back does not validate the control
// the focus had briefly reached.
//
// It is also the one gate before anything replaces what the window's controls show (another
// object loaded, another page in front, the window closed): leaveFocusedControl checks what the
// user changed in the control that has the focus, whatever route leads there.
class FieldValidation : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(bool& Cancel)>;

    explicit FieldValidation(UserPrompts& prompts, QObject* parent = nullptr);

    // The control's handler, run through the slot guard while the context lives; one per control.
    void watch(QWidget* control, QObject* context, Handler handler);

    // For whatever replaces what the window shows without taking the focus itself (a tab of
    // another control, a menu item, a load of another object, closing): the watched control that
    // has the window's focus is checked as if the focus moved on, when it holds a change not
    // checked yet (editPending), then the focus goes to `next` (to no control when null) without
    // a second check, so what is shown there next is not taken for an edit. False when the check
    // refused the change (it set Cancel or showed a message) and the control is still there to
    // take it again: the focus stays in it and the caller should not go on. A check during which
    // the control's page was loaded anew or hidden (its object had gone and something that exists
    // is shown) has left the change nowhere to go: true then, and the focus leaves the control.
    // True, the focus left alone, when no watched control has it.
    bool leaveFocusedControl(QWidget* window, QWidget* next);
    // The same as the window closes: a handler that refuses then has only to say so, since nothing
    // is shown again on a screen that is going away (windowClosing tells it while it runs).
    void leaveFocusedControlClosing(QWidget* window);
    bool windowClosing() const { return m_closing; }

    // Whether the watched control that has the window's focus holds a value the user changed
    // since it took the focus, was last checked or was shown anew.
    bool editPending(QWidget* window) const;

    // What the window's controls show was loaded anew: the control with the focus now holds no
    // change of the user's, and a check running meanwhile has nothing left to refuse.
    void shownAnew(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Watch {
        QPointer<QObject> context;
        Handler handler;
    };
    enum class Outcome { Kept, Refused, Replaced };
    // Runs the handler through the slot guard. Refused when it set Cancel or told the user
    // something; Replaced when meanwhile the control was shown anew or hidden.
    Outcome check(const Watch& watch, QWidget* control, bool& cancel);
    // The watched control that holds the window's focus (which may sit in a part of it).
    QWidget* focusedControl(QWidget* window) const;
    // What the user sees in the control, to tell later whether it changed.
    static QVariant shownValue(const QWidget* control);
    void remember(QWidget* control);

    UserPrompts& m_prompts;
    QHash<QObject*, Watch> m_handlers;
    // The value each control with the focus showed when it took the focus, was checked or loaded.
    QHash<QObject*, QVariant> m_shown;
    int m_loads = 0;
    bool m_busy = false;
    bool m_closing = false;
};
