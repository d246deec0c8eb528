#pragma once
// A header outside the layer folders belongs to no layer.
#include "../../Outside.h"
