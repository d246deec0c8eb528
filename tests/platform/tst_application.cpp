/*
 * Checks that the ui::Application built in main keeps the program alive. An exception from an
 * event handler must reach the installed error handler as text while the event loop goes on, and a
 * write past the file size limit must just fail. recordError collects the shown texts in g_shown.
 */
#include "platform/ui/Application.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <stdexcept>

namespace {
QStringList g_shown;
void recordError(const QString &text) { g_shown << text; }

// An object whose event handler throws, as an operation that lets a database or hash error
// through does.
class Thrower : public QObject {
public:
    // Picks a std::exception, whose message must reach the handler unchanged, or a thrown int,
    // which must still yield some non-empty text.
    bool throwStd = true;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            if (throwStd)
                throw std::runtime_error("Datei ist beschädigt");
            throw 42;
        }
        return QObject::event(e);
    }
};
} // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void init() { g_shown.clear(); }

    void exceptionIsShownAndLoopGoesOn()
    {
        const ui::Application::ErrorHandler previous = ui::Application::setErrorHandler(recordError);
        Thrower thrower;
        bool laterEventRan = false;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        // The timer firing shows the loop still dispatches after the throw, and the comparison
        // below relies on the posted event having been handled by then.
        QTimer::singleShot(0, [&] { laterEventRan = true; });
        QTRY_VERIFY(laterEventRan);
        QCOMPARE(g_shown, QStringList{QStringLiteral("Datei ist beschädigt")});

        thrower.throwStd = false;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_COMPARE(g_shown.size(), 2);
        QVERIFY(!g_shown.last().isEmpty());
        ui::Application::setErrorHandler(previous);
    }

    void writePastFileSizeLimitFailsInsteadOfEndingTheProgram()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("gross.gvq")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        struct rlimit old;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        small.rlim_cur = 4096;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // This is three times the limit, 12288 bytes, so the write has to cross it.
        const QByteArray data(3 * 4096, 'x');
        const qint64 written = f.write(data);
        const bool flushed = f.flush();
        // The limit is restored before any check, because a failing check returns at once and
        // would leave the process limited to 4096 bytes per file.
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &old), 0);
        // Still running: the write was refused, and only partly done.
        QVERIFY(written < data.size() || !flushed);
        QVERIFY(QFileInfo(f.fileName()).size() <= 4096);
    }
};

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
