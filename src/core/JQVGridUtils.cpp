#include "core/JQVGridUtils.h"

#include "core/ctv.h"

QColor GetZeilenFarbe(int ARow, bool FixedOrFocused, const QColor &Current)
{
    if (FixedOrFocused || ARow <= 0)
        return Current;
    if (ARow % 2 == 0)
        return QColor(255, 255, 255);
    // Stored colours are $00BBGGRR: red in the lowest byte.
    const int c = JQVDat.ZeilenwechselFarbe;
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void ClearUpdatingGrid()
{
    UpdatingGrid = false;
}

void ClearBusyFlags()
{
    UpdatingGrid = false;
}
