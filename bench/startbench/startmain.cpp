// startmain: the program's own start-up (the same steps as its main()), ended after the main
// window's first paint. Run by startbench with "SV=<empty folder>", so no grade file is opened.
#include "FirstPaint.h"

#include "core/mDMJQV.h"
#include "forms/dialogs/mAuswahl.h"
#include "forms/dialogs/mSave2FormatDialog.h"
#include "forms/main/mJQVMain.h"
#include "platform/ui/Application.h"
#include "protection/mPasswortEingabe.h"
#include "shared/BaseUtils2Export.h"
#include "shared/BaseUtils2Floskeln.h"

// Start-up has ended once it has set the caption's prefix and left its starting state.
class MainBench {
public:
    static bool startedUp(const TFJQV &w) { return !w.m_startingUp && !w.FensterTitel.isEmpty(); }
};

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("GVQ-Tabrix"));
    app.installGermanTranslations();
    SetChooseExportFormatHandler(RunSaveToDialog);
    SetChooseFromListHandler(ChooseFromList);
    TdmJQV dm;
    dmJQV = &dm;
    dm.SetPackingFrontEnds(OpenGVZFile, CloseGVZFile);
    TFJQV window;
    FJQV = &window;
    FirstPaint first([&window] { return MainBench::startedUp(window); });
    window.installEventFilter(&first);
    window.show();
    return app.exec();
}
