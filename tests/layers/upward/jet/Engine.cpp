#include "jet/Engine.h"
  #  include <platform/db/Connection.h>
