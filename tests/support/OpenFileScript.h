#pragma once

#include "platform/ui/OpenFileDialog.h"

#include <QList>

// Answers the open-file dialog for the lifetime of the object: keeps each request and returns
// the next scripted answer; with none left, the dialog counts as cancelled (empty name).
//
//   OpenFileScript files;
//   files.answers.append(dir + "/Noten.gvz");
//   window.Action_OpenExecute();
//   QCOMPARE(files.requests.size(), 1);
class OpenFileScript {
public:
    OpenFileScript();
    ~OpenFileScript();
    OpenFileScript(const OpenFileScript &) = delete;
    OpenFileScript &operator=(const OpenFileScript &) = delete;

    QList<ui::OpenFileRequest> requests;
    QList<QString> answers;

private:
    ui::OpenFileHandler m_previous;
};
