#include "QuietConsole.h"

#include <QRegularExpression>
#include <QTest>

void FailOnQtWarnings()
{
    // Any text, the empty one included, except the notes of the headless test platform that a
    // window asked it for something it has no screen for ("This plugin does not support
    // raise()", "... propagateSizeHints()"): they say nothing about the program, and a real
    // desktop never prints them.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support )")));
}
