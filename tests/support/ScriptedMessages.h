#pragma once

#include "shared/MsgBox.h"

#include <QList>

#include <functional>

// Answers the program's message boxes for the lifetime of the object, so no test blocks on a
// modal window, and keeps what each box would have shown:
//
//   ScriptedMessages msgs;
//   msgs.answer(MsgResult::Yes);
//   ... code that asks ...
//   QCOMPARE(msgs.shown().size(), 1);
//   QCOMPARE(msgs.shown()[0].Instruction, ...);
//
// A box without a scripted answer gets the result of its focused button (the first one unless a
// default is given), as pressing Enter would.
class ScriptedMessages {
public:
    ScriptedMessages();
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages &) = delete;
    ScriptedMessages &operator=(const ScriptedMessages &) = delete;

    void answer(int result);
    // Runs while each box is up, before it is answered: what another program does while the
    // teacher reads it.
    void whileShown(std::function<void(const ShownMessage &)> action) { m_whileShown = std::move(action); }
    const QList<ShownMessage> &shown() const { return m_shown; }
    const ShownMessage &last() const { return m_shown.last(); }
    int unanswered() const { return m_unanswered; }
    void clear();

    // The result of the focused button of a box: what Enter would answer.
    static int focusedResult(const ShownMessage &m);

private:
    int respond(const ShownMessage &m);

    QList<int> m_answers;
    QList<ShownMessage> m_shown;
    int m_unanswered = 0;
    MessageHandler m_previous;
    std::function<void(const ShownMessage &)> m_whileShown;
};
