#pragma once

#include <QString>

#include <functional>

namespace ui {

// The plain standard message dialog, for the few places that use it instead of the task
// dialog: an icon, a text and common buttons. Results are the program's modal results
// (1 OK, 2 Cancel, 4 Retry, 6 Yes, 7 No, 8 Close).
enum class StandardMessageType { Warning, Error, Information, Confirmation };

namespace StandardButton {
constexpr unsigned Yes = 1 << 0;
constexpr unsigned No = 1 << 1;
constexpr unsigned OK = 1 << 2;
constexpr unsigned Cancel = 1 << 3;
constexpr unsigned Retry = 1 << 5;
constexpr unsigned Close = 1 << 11;
} // namespace StandardButton

struct StandardMessage {
    StandardMessageType type = StandardMessageType::Information;
    QString text;
    unsigned buttons = StandardButton::OK;
};

int showStandardMessage(StandardMessageType type, const QString &text, unsigned buttons);

// The test seam: while a handler is installed no dialog opens; the handler sees the message
// and returns the result. An empty handler brings the dialog back. Returns the previous one.
using StandardMessageHandler = std::function<int(const StandardMessage &)>;
StandardMessageHandler setStandardMessageHandler(StandardMessageHandler handler);

} // namespace ui
