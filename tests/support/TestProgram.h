#pragma once

// The program's shared state for one test function, set up and put back in one place:
//
//   std::unique_ptr<TestProgram> m_p;
//   void init() { m_p = std::make_unique<TestProgram>(kNow); }   // or no clock: TestProgram()
//   void cleanup() { m_p.reset(); }
//   ... m_p->dir.filePath("a.gvq") ... m_p->dm.OpenDBGVQ(fn) ...
//
// It holds a temporary folder of its own and a data module installed as the program's dmJQV;
// given a time, the program's clock stands still at it. Its destructor puts the clock back,
// uninstalls the data module (closing its file), clears UpdatingGrid (a failed check may leave
// it set) and removes the folder. While it lives, a modal window nobody answers fails the test
// and is closed (testsupport::ModalWatch) instead of blocking it.

#include "core/mDMJQV.h"
#include "support/Waits.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <optional>

class TestProgram {
public:
    explicit TestProgram(std::optional<QDateTime> now = std::nullopt);
    ~TestProgram();
    TestProgram(const TestProgram &) = delete;
    TestProgram &operator=(const TestProgram &) = delete;

    QTemporaryDir dir;
    TdmJQV dm;
    testsupport::ModalWatch watch;

private:
    bool m_clock = false;
};
