#pragma once
#include "platform/os/Locale.h"
#include "records/Other.h"
