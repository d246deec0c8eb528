#pragma once

#include <QApplication>

namespace ui {

// The application object. It makes German (Germany) the default locale, whatever the system
// says. Every event passes through notify(); an exception that escapes an event handler is
// shown in a standard error box and the program goes on.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Replaces the error box, so tests can see what would have been shown.
    using ErrorSink = void (*)(const QString &text);
    static void setErrorSink(ErrorSink sink);

    // Shows the text of an exception that reached the event boundary.
    static void reportUnhandled(const QString &text);

    // Loads Qt's own German translations, so standard dialogs speak German.
    void installGermanTranslations();
};

} // namespace ui
