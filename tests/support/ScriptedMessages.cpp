/*
 * Routes every message box to respond(), which logs the box and runs the whileShown action. It
 * then returns the next scripted answer or, when none is left, counts the box as unanswered and
 * returns its focused button's result. The previous handler comes back when the object is
 * destroyed.
 */
#include "support/ScriptedMessages.h"

ScriptedMessages::ScriptedMessages()
{
    m_previous = SetMessageHandler([this](const ShownMessage &m) { return respond(m); });
}

ScriptedMessages::~ScriptedMessages()
{
    SetMessageHandler(std::move(m_previous));
}

void ScriptedMessages::answer(int result)
{
    m_answers.append(result);
}

void ScriptedMessages::clear()
{
    m_answers.clear();
    m_shown.clear();
    m_unanswered = 0;
}

int ScriptedMessages::focusedResult(const ShownMessage &m)
{
    if (!m.Captions.isEmpty()) {
        // Custom captions map to results from FirstCustom upward. With three captions a default of
        // FirstCustom+2 holds, and any default outside that range falls back to the first caption.
        const int last = MsgResult::FirstCustom + static_cast<int>(m.Captions.size()) - 1;
        return m.DefaultButton >= MsgResult::FirstCustom && m.DefaultButton <= last ? m.DefaultButton
                                                                                    : MsgResult::FirstCustom;
    }
    // The common buttons stand in a fixed order; the first one shown has the focus.
    if (m.Buttons & MsgButton::OK)
        return MsgResult::OK;
    if (m.Buttons & MsgButton::Yes)
        return MsgResult::Yes;
    if (m.Buttons & MsgButton::No)
        return MsgResult::No;
    if (m.Buttons & MsgButton::Retry)
        return MsgResult::Retry;
    if (m.Buttons & (MsgButton::Cancel | MsgButton::Abort))
        return MsgResult::Cancel;
    if (m.Buttons & MsgButton::Close)
        return MsgResult::Close;
    // With no known button bit set, the result is OK.
    return MsgResult::OK;
}

int ScriptedMessages::respond(const ShownMessage &m)
{
    m_shown.append(m);
    // The action runs before an answer is taken, so it acts while the box counts as shown.
    if (m_whileShown)
        m_whileShown(m);
    if (m_answers.isEmpty()) {
        ++m_unanswered;
        return focusedResult(m);
    }
    return m_answers.takeFirst();
}
