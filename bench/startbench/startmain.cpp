// startmain: the program's own start-up (the program's own wiring), ended after the main
// window's first paint. Run by startbench with "SV=<empty folder>", so no grade file is opened.
#include "FirstPaint.h"

#include "app/Program.h"
#include "platform/ui/Application.h"

// Start-up has ended once it has set the caption's prefix and left its starting state.
class MainBench {
public:
    static bool startedUp(const TFJQV &w) { return !w.m_startingUp && !w.FensterTitel.isEmpty(); }
};

int main(int argc, char **argv)
{
    ui::Application application(argc, argv);
    app::prepareApplication(application);
    app::Program program;
    TFJQV &window = program.window();
    FirstPaint first([&window] { return MainBench::startedUp(window); });
    window.installEventFilter(&first);
    window.show();
    return application.exec();
}
