#include "jet/Error.h"

namespace jet {

Error::Error(const std::string &message) : std::runtime_error(message) {}

} // namespace jet
