#pragma once

#include <QString>

// Message and input boxes, behind one interface so that tests script the answers and read the
// texts. Button and answer codes are the runtime's.
namespace Buttons {
constexpr int OKOnly = 0;
constexpr int OKCancel = 1;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
} // namespace Buttons

namespace Answer {
constexpr int OK = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace Answer

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    int msgBox(const QString& text, int buttons = Buttons::OKOnly, const QString& title = QString())
    {
        ++m_messagesShown;
        return showMessage(text, buttons, title);
    }
    // Returns the typed text; Cancel gives the empty text, as the runtime's InputBox does.
    QString inputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString())
    {
        return askForText(prompt, title, defaultText);
    }
    // The message boxes shown so far: a step that moved the count told the user something, a
    // refusal or a failure.
    int messagesShown() const { return m_messagesShown; }

protected:
    virtual int showMessage(const QString& text, int buttons, const QString& title) = 0;
    virtual QString askForText(const QString& prompt, const QString& title, const QString& defaultText) = 0;

private:
    int m_messagesShown = 0;
};
