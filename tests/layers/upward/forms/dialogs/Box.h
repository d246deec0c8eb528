#pragma once
// Relative includes within the layer and down to one below it.
#include "../main/Window.h"
#include "./Box.h"
#include "../../core/Rule.h"
