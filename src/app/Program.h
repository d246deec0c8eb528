#pragma once

#include "core/mDMJQV.h"
#include "forms/main/mJQVMain.h"

namespace ui {
class Application;
class TerminateRequest;
}

namespace app {

// The program's name and German translations on the application object.
void prepareApplication(ui::Application &application);

// The program put together: the handlers through which the lower layers open the dialogs and
// the archive routines above them, the data module, then the main window. One place for the
// program's main() and the start-up bench, which must wire the program exactly as it runs.
class Program {
public:
    Program();
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    TFJQV &window() { return *window_; }

private:
    // The data module first: the main window's start-up opens the grade file through it.
    TdmJQV dataModule_;
    std::unique_ptr<TFJQV> window_;
    // SIGTERM, SIGHUP and the session's end close the window as its close box does.
    std::unique_ptr<ui::TerminateRequest> terminate_;
};

} // namespace app
