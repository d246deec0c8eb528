#include "app/Program.h"

#include "forms/dialogs/mAuswahl.h"
#include "forms/dialogs/mSave2FormatDialog.h"
#include "platform/ui/Application.h"
#include "protection/mPasswortEingabe.h"
#include "shared/BaseUtils2Export.h"
#include "shared/BaseUtils2Floskeln.h"

namespace app {

void prepareApplication(ui::Application &application)
{
    application.setApplicationName(QStringLiteral("GVQ-Tabrix"));
    application.installGermanTranslations();
}

Program::Program()
{
    // The dialogs that src/shared opens but may not reach itself.
    SetChooseExportFormatHandler(RunSaveToDialog);
    SetChooseFromListHandler(ChooseFromList);

    dmJQV = &dataModule_;
    dataModule_.SetOpenPackedFileHandler(OpenGVZFile);
    dataModule_.SetClosePackedFileHandler(CloseGVZFile);
    window_ = std::make_unique<TFJQV>();
    FJQV = window_.get();
}

Program::~Program()
{
    // The window goes first: its end writes the settings and closes the file through dmJQV.
    window_.reset();
    dmJQV = nullptr;
}

} // namespace app
