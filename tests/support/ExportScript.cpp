/*
 * Two scoped scripts, each installing a handler in its constructor and restoring the previous one
 * in its destructor. Each handler appends every call's input to its list.
 */
#include "ExportScript.h"

ExportFormatScript::ExportFormatScript()
{
    m_previous = SetChooseExportFormatHandler([this](tExportFormat &ef) {
        presets.append(ef);
        // With no answer left, only Format is changed, so the other preset fields stay as the
        // dialog set them.
        if (answers.isEmpty())
            ef.Format = QLatin1Char('~');
        else
            ef = answers.takeFirst();
    });
}

ExportFormatScript::~ExportFormatScript()
{
    SetChooseExportFormatHandler(m_previous);
}

SaveDialogScript::SaveDialogScript()
{
    m_previous = SetSaveDialogHandler([this](const TSaveDialogRequest &r) {
        requests.append(r);
        return answer;
    });
}

SaveDialogScript::~SaveDialogScript()
{
    SetSaveDialogHandler(m_previous);
}
