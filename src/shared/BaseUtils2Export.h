#pragma once

// BaseUtils2: Grid export.

#include "records/ctvbase2.h"
#include "platform/grid/ExportSource.h"

#include <QChar>
#include <QString>

#include <functional>

// The fixed text of the author and creator fields of every exported PDF document.
extern const QString PdfExportAutor;

// Exports Grid. Fmt is a format character, or a blank to keep the remembered one; FN a file
// name, or empty to ask. Without a name, and unless Fmt is a clipboard format, the format
// dialog asks, preset with the remembered choice. True when a file was written or the
// clipboard filled.
bool ExportGrid(const grid::ExportSource &Grid, QChar Fmt = QLatin1Char(' '), const QString &FN = QString());

// Shows the format dialog modally for EF and hands the edited choice back in EF, whichever
// way the dialog was closed.
void ChooseExportFormat(tExportFormat &EF);

// The handler ChooseExportFormat runs: it sees EF as the dialog is preset and edits it as the
// user does. The dialog itself (RunSaveToDialog) lives with the dialogs in src/forms, above this
// unit, so the program installs it at start; a test installs a script in its place. Without a
// handler, the choice ends as a dialog closed with its close box ("~"). Returns the handler
// installed before.
using ChooseExportFormatHandler = std::function<void(tExportFormat &)>;
ChooseExportFormatHandler SetChooseExportFormatHandler(ChooseExportFormatHandler Handler);
