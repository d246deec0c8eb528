#pragma once

#include <stdexcept>
#include <string>

namespace jet {

// The one exception type of the engine. Its text is meant for the user: it says what went
// wrong in plain words (damaged file, wrong password, refused write).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string &message);
};

} // namespace jet
