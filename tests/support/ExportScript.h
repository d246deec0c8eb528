#pragma once

#include "forms/dialogs/mSave2FormatDialog.h"
#include "shared/BaseUtils2Export.h"

#include <QList>

// Stands in for the user at the export format dialog for the lifetime of the object: keeps how
// each dialog was preset and answers with the next scripted choice; with none left, the dialog
// counts as closed with its close box ("~").
//
//   ExportFormatScript dialog;
//   dialog.answers.append({'C', dir + "/noten.csv"});
//   ExportGrid(*grid.exportSource());
//   QCOMPARE(dialog.presets.size(), 1);
class ExportFormatScript {
public:
    ExportFormatScript();
    ~ExportFormatScript();
    ExportFormatScript(const ExportFormatScript &) = delete;
    ExportFormatScript &operator=(const ExportFormatScript &) = delete;

    QList<tExportFormat> presets;
    QList<tExportFormat> answers;

private:
    ChooseExportFormatHandler m_previous;
};

// Answers the format dialog's save-file dialog: keeps each request and returns `answer`
// (empty: cancelled).
class SaveDialogScript {
public:
    SaveDialogScript();
    ~SaveDialogScript();
    SaveDialogScript(const SaveDialogScript &) = delete;
    SaveDialogScript &operator=(const SaveDialogScript &) = delete;

    QList<TSaveDialogRequest> requests;
    QString answer;

private:
    SaveDialogHandler m_previous;
};
