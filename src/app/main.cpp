/*
 * Starts the program: application prepared, program wired, main window shown, event loop run.
 */
#include "app/Program.h"
#include "platform/ui/Application.h"

int main(int argc, char **argv)
{
    ui::Application application(argc, argv);
    app::prepareApplication(application);
    app::Program program;
    program.window().show();
    application.exec();
    return 0;
}
