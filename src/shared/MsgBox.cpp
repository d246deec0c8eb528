/*
 * Shows messages and questions as task dialogs, or hands them to an installed test handler
 * instead. Every entry point checks the handler first. describe builds the ShownMessage that the
 * handler sees, while PrepareTaskDialog sets up a real dialog from the same texts. The caller then
 * adds common or custom buttons and runs the dialog modally.
 */
#include "shared/MsgBox.h"

#include "jet/Seam.h"
#include "shared/BaseUtils2Text.h"

#include <QApplication>

namespace {

// Function-local static: the installed handler starts empty and lives from its first use until the
// program ends.
MessageHandler &handler()
{
    static MessageHandler h;
    return h;
}

// Maps the MsgButton bits onto task-dialog buttons. Bits with no branch here, such as Ignore or
// Help, add nothing.
ui::TaskDialog::CommonButtons commonButtons(quint16 Buttons)
{
    ui::TaskDialog::CommonButtons b;
    if (Buttons & MsgButton::OK)
        b |= ui::TaskDialog::OkButton;
    if (Buttons & MsgButton::Yes)
        b |= ui::TaskDialog::YesButton;
    if (Buttons & MsgButton::No)
        b |= ui::TaskDialog::NoButton;
    // The task dialog has no Abort button; Cancel stands in for it and answers Cancel.
    if (Buttons & (MsgButton::Cancel | MsgButton::Abort))
        b |= ui::TaskDialog::CancelButton;
    if (Buttons & MsgButton::Retry)
        b |= ui::TaskDialog::RetryButton;
    if (Buttons & MsgButton::Close)
        b |= ui::TaskDialog::CloseButton;
    return b;
}

// Splits Content at its first "~": "Datei fehlt~Pfad: x" gives Content "Datei fehlt" and Detail
// "Pfad: x". Without a "~", Detail stays empty.
ShownMessage describe(const QString &Title, const QString &Instruction, const QString &Content, int Kind)
{
    ShownMessage m;
    m.Title = Title;
    m.Instruction = Instruction;
    if (Content.contains(QLatin1Char('~'))) {
        m.Content = TextBefore(QStringLiteral("~"), Content, true);
        m.Detail = TextAfter(QStringLiteral("~"), Content, true);
    } else {
        m.Content = Content;
    }
    m.Kind = Kind;
    return m;
}

int run(ui::TaskDialog &dialog)
{
    return dialog.exec();
}

} // namespace

MessageHandler SetMessageHandler(MessageHandler Handler)
{
    return jet::exchangeHandler(handler(), std::move(Handler));
}

void PrepareTaskDialog(ui::TaskDialog &Dlg, const QString &Title, const QString &Instruction,
                       const QString &Content, int Kind)
{
    Dlg.clear();
    Dlg.setOptions(ui::TaskDialog::SizeToContent);
    Dlg.setWindowTitle(Title);
    Dlg.setInstruction(Instruction);
    const ShownMessage m = describe(Title, Instruction, Content, Kind);
    Dlg.setContent(m.Content);
    // The test is on Content, not on Detail, so a text ending in "~" still gets the expand
    // controls, with nothing behind them.
    if (Content.contains(QLatin1Char('~'))) {
        Dlg.setExpandedText(m.Detail);
        Dlg.setExpandControlTexts(QStringLiteral("mehr ..."), QStringLiteral("weniger ..."));
    }
    using Icon = ui::TaskDialog::Icon;
    switch (Kind) {
    case MsgKind::Warning:
        Dlg.setIcon(Icon::Warning);
        break;
    case MsgKind::Error:
        Dlg.setIcon(Icon::Error);
        break;
    case MsgKind::Information:
        Dlg.setIcon(Icon::Information);
        break;
    case MsgKind::Question:
        Dlg.setIcon(Icon::Question);
        break;
    case MsgKind::Program:
        Dlg.setIcon(Icon::Application);
        break;
    default:
        Dlg.setIcon(Icon::None);
        break;
    }
}

int ShowMsg(const QString &Msg, int Kind, quint16 Buttons, int HelpCtx)
{
    // Msg becomes the instruction; the title and content stay empty.
    return ShowMsgEx(QString(), Msg, QString(), Kind, Buttons, HelpCtx);
}

int ShowMsgEx(const QString &Title, const QString &Instruction, const QString &Content, int Kind,
              quint16 Buttons, int /*HelpCtx*/)
{
    if (handler()) {
        ShownMessage m = describe(Title, Instruction, Content, Kind);
        m.Buttons = Buttons;
        m.Options = ui::TaskDialog::SizeToContent;
        return handler()(m);
    }
    // With no active window, the dialog has no parent.
    ui::TaskDialog dialog(QApplication::activeWindow());
    PrepareTaskDialog(dialog, Title, Instruction, Content, Kind);
    dialog.setCommonButtons(commonButtons(Buttons));
    return run(dialog);
}

int ShowMsgButtons(const QString &Title, const QString &Instruction, const QString &Content, int Kind,
                   const QString &Captions, ui::TaskDialog::Options Options, int /*HelpCtx*/,
                   int DefaultButton)
{
    // An empty Captions splits into one empty caption, so one unlabelled button with result 100
    // appears.
    const QStringList captions = Captions.split(QLatin1Char(','));
    if (handler()) {
        ShownMessage m = describe(Title, Instruction, Content, Kind);
        m.Captions = captions;
        m.Options = Options;
        m.DefaultButton = DefaultButton;
        return handler()(m);
    }
    ui::TaskDialog dialog(QApplication::activeWindow());
    PrepareTaskDialog(dialog, Title, Instruction, Content, Kind);
    for (int i = 0; i < captions.size(); ++i)
        dialog.addCustomButton(captions[i], MsgResult::FirstCustom + i);
    // This runs after PrepareTaskDialog, so Options replace the SizeToContent set there; a caller
    // that wants that size must pass it.
    dialog.setOptions(Options);
    dialog.setDefaultResult(DefaultButton);
    return run(dialog);
}
