#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;
class UserPrompts;

// The Validate event of a window's fields: the handler of a control runs when the focus is about
// to leave that control for another control of the same window (not when code sets the
// control, nor when another window takes the focus), and setting Cancel keeps the focus in it.
// One object serves a whole window, so that putting the focus back does not validate the control
// the focus had briefly reached.
class FieldValidation : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(bool& Cancel)>;

    explicit FieldValidation(UserPrompts& prompts, QObject* parent = nullptr);

    // The control's handler, run through the slot guard while the context lives; one per control.
    void watch(QWidget* control, QObject* context, Handler handler);

    // For a command that takes no focus itself (a tab of another control, a menu item) but
    // changes what the window shows: the watched control that has the window's focus is checked
    // as if the focus moved on, then the focus goes to `next` (to no control when null) without
    // a second check, so what the command shows there is not taken for an edit. False when the
    // check refused what the control holds (it set Cancel or showed a message): the focus stays
    // in the control and the command should not go on. True, the focus left alone, when no
    // watched control has it.
    bool leaveFocusedControl(QWidget* window, QWidget* next);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Watch {
        QPointer<QObject> context;
        Handler handler;
    };
    // Runs the handler through the slot guard; true when it refused what the control holds: it
    // set Cancel or told the user something.
    bool refuses(const Watch& watch, bool& cancel);

    UserPrompts& m_prompts;
    QHash<QObject*, Watch> m_handlers;
    bool m_busy = false;
};
