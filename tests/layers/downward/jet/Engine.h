#pragma once
// Names beside the file and system headers whose first folder is no layer.
#include "Engine.h"
#include <sys/stat.h>
