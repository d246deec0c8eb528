#pragma once
// A shared unit that names a window's type in a header only: nothing to link, one include upward.
#include "records/Values.h"
#include "forms/main/Window.h"
