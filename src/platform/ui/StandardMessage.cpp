/*
 * Shows a plain message box, or hands the message to an installed handler instead.
 * showStandardMessage asks the handler first; without one it builds a QMessageBox whose icon and
 * title follow the type, evens out line breaks, and turns the caller's button bits into Qt buttons
 * through the Buttons table. The same table maps the pressed Qt button back to the program's
 * result code. setStandardMessageHandler swaps the handler kept in a function-local static.
 */
#include "platform/ui/StandardMessage.h"

#include "jet/Seam.h"

#include <QApplication>
#include <QMessageBox>

namespace ui {

namespace {

// Built on first use; an empty std::function tests false, so the dialog path runs until a handler
// is set.
StandardMessageHandler &handler()
{
    static StandardMessageHandler h;
    return h;
}

struct ButtonMap {
    unsigned ours;
    QMessageBox::StandardButton qt;
    int result;
};
// Each row ties one caller bit to one Qt button and one result code; the table is read in both
// directions.
const ButtonMap Buttons[] = {
    {StandardButton::Yes, QMessageBox::Yes, 6},     {StandardButton::No, QMessageBox::No, 7},
    {StandardButton::OK, QMessageBox::Ok, 1},       {StandardButton::Cancel, QMessageBox::Cancel, 2},
    {StandardButton::Retry, QMessageBox::Retry, 4}, {StandardButton::Close, QMessageBox::Close, 8},
};

} // namespace

int showStandardMessage(StandardMessageType type, const QString &text, unsigned buttons)
{
    if (handler())
        return handler()(StandardMessage{type, text, buttons});

    QMessageBox box(QApplication::activeWindow());
    switch (type) {
    case StandardMessageType::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QStringLiteral("Warnung"));
        break;
    case StandardMessageType::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Fehler"));
        break;
    case StandardMessageType::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Information"));
        break;
    case StandardMessageType::Confirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("Bestätigung"));
        break;
    }
    QString shown = text;
    // CR LF goes first: "a\r\nb" becomes "a\nb", whereas replacing lone CR first would give
    // "a\n\nb".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    box.setText(shown);
    QMessageBox::StandardButtons qtButtons;
    for (const ButtonMap &b : Buttons)
        if (buttons & b.ours)
            qtButtons |= b.qt;
    // With no bit from the table set (for example buttons == 0), an OK button still lets the box
    // be answered.
    box.setStandardButtons(qtButtons ? qtButtons : QMessageBox::Ok);
    // exec returns the StandardButton value pressed; QMessageBox::No, for instance, maps back to
    // 7.
    const int pressed = box.exec();
    for (const ButtonMap &b : Buttons)
        if (pressed == b.qt)
            return b.result;
    return 2; // closed without a button: as Cancel
}

StandardMessageHandler setStandardMessageHandler(StandardMessageHandler h)
{
    return jet::exchangeHandler(handler(), std::move(h));
}

} // namespace ui
