// The engine reaching the platform from its own folder.
#include "./../platform/db/Connection.h"
