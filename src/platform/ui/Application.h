#pragma once

#include <QApplication>

#include <functional>

namespace ui {

// The application object. It makes German (Germany) the default locale, whatever the system
// says. Every event passes through notify(); an exception that escapes an event handler is
// shown in a standard error box and the program goes on.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Replaces the error box, so tests can see what would have been shown. An empty handler
    // brings the box back. Returns the handler installed before.
    using ErrorHandler = std::function<void(const QString &text)>;
    static ErrorHandler setErrorHandler(ErrorHandler handler);

    // Shows the text of an exception that reached the event boundary.
    static void reportUnhandled(const QString &text);

    // Loads Qt's own German translations, so standard dialogs speak German.
    void installGermanTranslations();
};

} // namespace ui
