#pragma once

#include <QString>

#include <stdexcept>

namespace db {

// The one exception type of the database layer. Its text is what the user sees after
// "Fehlermeldung:", so it never carries the database password.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message);
    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace db
