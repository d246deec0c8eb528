#include "platform/db/DbError.h"

namespace db {

Error::Error(const QString &message) : std::runtime_error(message.toStdString()), m_text(message) {}

} // namespace db
