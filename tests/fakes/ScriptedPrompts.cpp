/*
 * Records each message and prompt it is shown, then answers from queued answers or inputs, first
 * queued first, falling back to Yes for a yes/no button set, OK otherwise, or to the given default
 * text.
 */
#include "fakes/ScriptedPrompts.h"

int ScriptedPrompts::showMessage(const QString& text, int buttonsArg, const QString&)
{
    messages << text;
    buttons << buttonsArg;
    // A copy: the hook may replace itself while it runs.
    if (const auto hook = whileShown)
        hook(text);
    if (!m_answers.empty()) {
        const int a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    // Only the low three bits choose the fallback answer; any higher bits do not change it.
    switch (buttonsArg & 0x7) {
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    default:
        return Answer::OK;
    }
}

QString ScriptedPrompts::askForText(const QString& prompt, const QString&, const QString& defaultText)
{
    prompts << prompt;
    if (m_inputs.empty())
        return defaultText;
    const QString t = m_inputs.front();
    m_inputs.pop_front();
    return t;
}
