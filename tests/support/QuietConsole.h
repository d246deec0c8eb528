#pragma once

// A quiet console as a test condition: every warning Qt prints while the current test function
// (or data row) runs fails it, with the warning's text in the failure (the headless platform's
// notes on what it cannot do for a window aside). Qt clears the condition
// after each test function, so a test calls FailOnQtWarnings() in init(), and in
// initTestCase() for what runs there. A warning a test provokes on purpose is announced with
// QTest::ignoreMessage as before and does not fail.
void FailOnQtWarnings();
