/*
 * Sets up and puts back the program's global test state: the clock source, the installed dmJQV and
 * UpdatingGrid.
 */
#include "support/TestProgram.h"

#include "records/ctvbase2.h"
#include "platform/os/DateTime.h"

#include <QTest>

TestProgram::TestProgram(std::optional<QDateTime> now) : m_clock(now.has_value())
{
    if (!dir.isValid())
        QFAIL("no temporary folder");
    dmJQV = &dm;
    if (now)
        os::Clock::setSource([t = *now] { return t; });
}

TestProgram::~TestProgram()
{
    if (m_clock)
        os::Clock::setSource({});
    UpdatingGrid = false;
    // Clears dmJQV only while it still points at this data module, so a module installed in the
    // meantime stays in place.
    if (dmJQV == &dm)
        dmJQV = nullptr;
}
