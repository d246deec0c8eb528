#pragma once
#include "../dialogs/Box.h"
#include "../../core/Rule.h"
