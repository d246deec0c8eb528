#include "platform/ui/Application.h"

#include "jet/Seam.h"
#include "platform/os/Locale.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <csignal>
#include <exception>

namespace ui {

namespace {
Application::ErrorHandler g_errorHandler;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    os::useProgramLocale();
    // A write past the file-size limit (ulimit -f) must fail like one onto a full disk, so the
    // save reports it and leaves the file as it was, instead of the signal ending the program in
    // the middle of a save.
    std::signal(SIGXFSZ, SIG_IGN);
}

Application::ErrorHandler Application::setErrorHandler(ErrorHandler handler)
{
    return jet::exchangeHandler(g_errorHandler, std::move(handler));
}

void Application::reportUnhandled(const QString &text)
{
    if (g_errorHandler) {
        g_errorHandler(text);
        return;
    }
    QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), text);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportUnhandled(QString::fromUtf8(e.what()));
    } catch (...) {
        reportUnhandled(QStringLiteral("Unbekannter Fehler"));
    }
    return false;
}

void Application::installGermanTranslations()
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *name : {"qtbase_de", "qt_de"}) {
        auto *translator = new QTranslator(this);
        if (translator->load(QString::fromLatin1(name), dir))
            installTranslator(translator);
        else
            delete translator;
    }
}

} // namespace ui
