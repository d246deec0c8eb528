/*
 * Records each open-file request and returns the scripted answers in turn; the earlier handler is
 * restored at the end.
 */
#include "OpenFileScript.h"

OpenFileScript::OpenFileScript()
{
    m_previous = ui::setOpenFileHandler([this](const ui::OpenFileRequest &request) {
        requests.append(request);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    });
}

OpenFileScript::~OpenFileScript()
{
    ui::setOpenFileHandler(std::move(m_previous));
}
