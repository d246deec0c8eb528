#pragma once

// The shared helper unit. Its functions are split by topic into the headers below; include
// this one to get them all.
#include "shared/BaseUtils2Crypt.h"
#include "shared/BaseUtils2Export.h"
#include "shared/BaseUtils2Files.h"
#include "shared/BaseUtils2Floskeln.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/BaseUtils2Grid.h"
#include "shared/BaseUtils2Text.h"
