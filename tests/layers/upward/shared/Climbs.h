#pragma once
// A shared unit that reaches a dialog by a path from its own folder: upward although the name
// does not begin with a layer. Its include of the records beside it is downward.
#include "../records/Values.h"
#include "../forms/dialogs/Box.h"
