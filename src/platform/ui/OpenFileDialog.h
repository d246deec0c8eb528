#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ui {

// What a caller asks of the open-file dialog. `filter` uses Qt's form, several filters
// separated by ";;" ("Notendateien (*.gvq *.GVQ *.gvz *.GVZ);;Alle Dateien (*)").
struct OpenFileRequest {
    QString title;
    QString folder;   // the folder it starts in; empty: the folder of `fileName`
    QString fileName; // the preselected file
    QString filter;
};

// The open-file dialog: returns the chosen file's path, or an empty text for Cancel.
QString getOpenFileName(QWidget *parent, const OpenFileRequest &request);

// The test seam: while a handler is installed no file dialog opens; the handler sees the
// request and returns the chosen name, or an empty one for Cancel. An empty handler brings
// the real dialog back. Returns the handler installed before.
using OpenFileHandler = std::function<QString(const OpenFileRequest &)>;
OpenFileHandler setOpenFileHandler(OpenFileHandler handler);

} // namespace ui
