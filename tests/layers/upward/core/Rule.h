#pragma once
// Through a folder of the layer above and back out of it: still the main window's layer.
#include "../forms/dialogs/../main/Window.h"
