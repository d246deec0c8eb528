#include "core/mDMJQV.h"
#include "forms/main/mJQVMain.h"
#include "platform/ui/Application.h"
#include "protection/mPasswortEingabe.h"

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("GVQ-Tabrix"));
    app.installGermanTranslations();

    // The data module first: the main window's start-up opens the grade file through it.
    TdmJQV dm;
    dmJQV = &dm;
    dm.SetPackingFrontEnds(OpenGVZFile, CloseGVZFile);
    {
        TFJQV window;
        FJQV = &window;
        window.show();
        app.exec();
    }
    dmJQV = nullptr;
    return 0;
}
