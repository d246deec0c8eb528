#pragma once
// Back up to its own layer's folder and down to the records. "../core/" from here is a folder
// of the shared layer, not the core layer the name begins with.
#include "../Shared.h"
#include "../core/Thing.h"
#include "../../records/Values.h"
