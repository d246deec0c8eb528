#include "platform/ui/Application.h"

#include "platform/os/Locale.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <exception>

namespace ui {

namespace {
Application::ErrorSink g_errorSink = nullptr;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    os::useProgramLocale();
}

void Application::setErrorSink(ErrorSink sink) { g_errorSink = sink; }

void Application::reportUnhandled(const QString &text)
{
    if (g_errorSink) {
        g_errorSink(text);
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
