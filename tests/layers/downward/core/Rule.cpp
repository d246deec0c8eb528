#include "../shared/sub/../Shared.h"
#include <records/Values.h>
#include "core/Rule.h"
