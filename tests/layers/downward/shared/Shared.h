#pragma once
#include "./sub/Part.h"
