#include "app/Program.h"

#include "forms/dialogs/mAuswahl.h"
#include "forms/dialogs/mSave2FormatDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/TerminateRequest.h"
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

    // Ended from outside (a logout, a shutdown, kill), the program ends as when the teacher
    // closes the window, so the settings are written and a packed file is packed again.
    TFJQV *window = window_.get();
    terminate_ = std::make_unique<ui::TerminateRequest>([window] { window->EndOnRequest(); });
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, window, &TFJQV::EndBeforeQuit);
}

Program::~Program()
{
    terminate_.reset();
    // The window goes first: its end writes the settings and closes the file through dmJQV.
    window_.reset();
    dmJQV = nullptr;
}

} // namespace app
