#pragma once

// The message-box unit: the one way the program tells the user something or asks a question.

#include "platform/ui/TaskDialog.h"

#include <QString>
#include <QStringList>

#include <functional>

// Kind of a message; it selects the icon. Any other number shows no icon.
namespace MsgKind {
constexpr int Warning = 0;
constexpr int Error = 1;
constexpr int Information = 2;
constexpr int Question = 3;
constexpr int Program = 4;
} // namespace MsgKind

// The requested common buttons, one bit each.
namespace MsgButton {
constexpr quint16 Yes = 1 << 0;
constexpr quint16 No = 1 << 1;
constexpr quint16 OK = 1 << 2;
constexpr quint16 Cancel = 1 << 3;
constexpr quint16 Abort = 1 << 4;
constexpr quint16 Retry = 1 << 5;
constexpr quint16 Ignore = 1 << 6;
constexpr quint16 All = 1 << 7;
constexpr quint16 NoToAll = 1 << 8;
constexpr quint16 YesToAll = 1 << 9;
constexpr quint16 Help = 1 << 10;
constexpr quint16 Close = 1 << 11;
constexpr quint16 YesNo = Yes | No;
constexpr quint16 YesNoCancel = Yes | No | Cancel;
} // namespace MsgButton

// What a message box returns; custom buttons return FirstCustom + their index.
namespace MsgResult {
constexpr int OK = 1;
constexpr int Cancel = 2;
constexpr int Retry = 4;
constexpr int Yes = 6;
constexpr int No = 7;
constexpr int Close = 8;
constexpr int FirstCustom = 100;
} // namespace MsgResult

int ShowMsg(const QString &Msg, int Kind, quint16 Buttons, int HelpCtx = 0);
int ShowMsgEx(const QString &Title, const QString &Instruction, const QString &Content, int Kind,
              quint16 Buttons, int HelpCtx = 0);
// Captions: comma-separated, blanks belong to the captions. DefaultButton: result code of the
// button focused at the start, 0 for the first.
int ShowMsgButtons(const QString &Title, const QString &Instruction, const QString &Content, int Kind,
                   const QString &Captions, ui::TaskDialog::Options Options, int HelpCtx, int DefaultButton);
void PrepareTaskDialog(ui::TaskDialog &Dlg, const QString &Title, const QString &Instruction,
                       const QString &Content, int Kind);

// Everything a message box shows, as the seam below hands it over.
struct ShownMessage {
    QString Title;
    QString Instruction;
    QString Content; // the text before the first "~"
    QString Detail;  // the text after it
    int Kind = 0;
    quint16 Buttons = 0;  // the common buttons asked for (ShowMsg, ShowMsgEx)
    QStringList Captions; // the custom buttons (ShowMsgButtons)
    ui::TaskDialog::Options Options;
    int DefaultButton = 0;
};

// The seam through which tests answer message boxes: while a handler is installed, no dialog
// opens; the handler sees what would have been shown and returns the result code. An empty
// handler brings the real dialog back. Returns the handler that was installed before.
using MessageHandler = std::function<int(const ShownMessage &)>;
MessageHandler SetMessageHandler(MessageHandler Handler);
