// A plain text field that takes no more from the user than its database column holds, counting
// a line break as the two characters it is stored as, and never cuts the program's own text.

#include "platform/ui/PlainTextLimit.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

// What the field holds as it would be stored: line breaks as CR LF.
QString stored(const QPlainTextEdit &e)
{
    QString t = e.toPlainText();
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

} // namespace

class TestPlainTextLimit : public QObject {
    Q_OBJECT

private slots:
    void typingStopsAtTheLimit_data()
    {
        QTest::addColumn<QString>("before"); // put in by the program
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("300 typed into 255") << "" << 255 << QString(300, u'a') << QString(255, u'a');
        QTest::newRow("no limit") << "" << 0 << QString(300, u'a') << QString(300, u'a');
        QTest::newRow("exactly the limit") << "abc" << 5 << "de" << "abcde";
        QTest::newRow("umlauts count one each") << "" << 4 << "äöüßx" << "äöüß";
        QTest::newRow("a line break counts two") << "abcd" << 5 << "\n" << "abcd";
        QTest::newRow("a line break that fits") << "abc" << 5 << "\nd" << "abc\r\n";
    }
    void typingStopsAtTheLimit()
    {
        QFETCH(QString, before);
        QFETCH(int, limit);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QPlainTextEdit e;
        auto *l = new ui::PlainTextLimit(e);
        l->setMaximum(limit);
        l->setText(before);
        e.show();
        e.setFocus();
        e.moveCursor(QTextCursor::End);
        for (QChar c : typed) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(&e, Qt::Key_Return);
            else if (c.unicode() > 127) // key clicks carry ASCII only; this is how an input method types
                e.insertPlainText(QString(c));
            else
                QTest::keyClicks(&e, QString(c));
        }
        QCOMPARE(stored(e), after);
        QCOMPARE(l->length(), int(after.size()));
        QCOMPARE(ui::PlainTextLimit::of(e), l);
    }

    void pasteKeepsTheTextAroundAndCutsItsOwnEnd()
    {
        QPlainTextEdit e;
        auto *l = new ui::PlainTextLimit(e);
        l->setMaximum(10);
        l->setText(QStringLiteral("AB"));
        QTextCursor c = e.textCursor();
        c.setPosition(1);
        e.setTextCursor(c);
        QApplication::clipboard()->setText(QStringLiteral("123456789xyz"));
        e.paste();
        // What stood there stays; of the paste, what fits.
        QCOMPARE(e.toPlainText(), QStringLiteral("A12345678B"));
        // Undo takes the whole paste back at once.
        e.undo();
        QCOMPARE(e.toPlainText(), QStringLiteral("AB"));
    }

    void programTextIsNeverCut()
    {
        QPlainTextEdit e;
        auto *l = new ui::PlainTextLimit(e);
        l->setMaximum(5);
        const QString longer = QStringLiteral("ein Text über dem Maß\nmit zwei Zeilen");
        l->setText(longer);
        QCOMPARE(e.toPlainText(), longer);
        ui::PlainTextLimit::setText(e, QStringLiteral("nochmal zu lang"));
        QCOMPARE(e.toPlainText(), QStringLiteral("nochmal zu lang"));
        QCOMPARE(l->length(), 15);
        // Over the limit, typing adds nothing, deleting works.
        e.moveCursor(QTextCursor::End);
        QTest::keyClicks(&e, QStringLiteral("x"));
        QCOMPARE(e.toPlainText(), QStringLiteral("nochmal zu lang"));
        QTest::keyClick(&e, Qt::Key_Backspace);
        QCOMPARE(e.toPlainText(), QStringLiteral("nochmal zu lan"));
    }

    void storedLengthCountsLineBreaksTwice()
    {
        QCOMPARE(ui::PlainTextLimit::storedLength(QStringLiteral("ab\ncd")), 6);
        QCOMPARE(ui::PlainTextLimit::storedLength(QString()), 0);
        QCOMPARE(ui::PlainTextLimit::storedLength(QStringLiteral("a") + QChar(QChar::ParagraphSeparator)), 3);
    }
};

QTEST_MAIN(TestPlainTextLimit)
#include "tst_plaintextlimit.moc"
