#include "core/mDMJQV.h"
#include "forms/dialogs/mAuswahl.h"
#include "forms/dialogs/mSave2FormatDialog.h"
#include "forms/main/mJQVMain.h"
#include "platform/ui/Application.h"
#include "protection/mPasswortEingabe.h"
#include "shared/BaseUtils2Export.h"
#include "shared/BaseUtils2Floskeln.h"

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("GVQ-Tabrix"));
    app.installGermanTranslations();

    // The dialogs that src/shared opens but may not reach itself.
    SetChooseExportFormatHandler(RunSaveToDialog);
    SetChooseFromListHandler(ChooseFromList);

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
