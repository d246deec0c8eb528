#pragma once
#include "shared/Reaches.h"
#include <QtWidgets/QMainWindow>
