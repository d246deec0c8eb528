#pragma once

#include <QString>

#include <stdexcept>

namespace jet {
class Error;
}

namespace db {

// The one exception type of the database layer. Its text is what the user sees after
// "Fehlermeldung:", in German, and never carries the database password. An engine failure
// keeps the engine's own words as its detail, for the message's expandable part and the
// protocol file.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message, const QString &detail = QString());
    QString text() const { return m_text; }
    QString detail() const { return m_detail; }

    // The German text of an engine failure by its kind; the engine's text becomes the detail.
    static Error fromEngine(const jet::Error &e);

private:
    QString m_text;
    QString m_detail;
};

} // namespace db
