#include "core/JQVGridUtils.h"

#include "core/ctv.h"

QColor ColorFromBGR(int BGR)
{
    return QColor(BGR & 0xFF, (BGR >> 8) & 0xFF, (BGR >> 16) & 0xFF);
}

QColor GetZeilenFarbe(int ARow, bool FixedOrFocused, const QColor &Current)
{
    if (FixedOrFocused || ARow <= 0)
        return Current;
    if (ARow % 2 == 0)
        return QColor(255, 255, 255);
    return ColorFromBGR(JQVDat.ZeilenwechselFarbe);
}

void ClearUpdatingGrid()
{
    UpdatingGrid = false;
}

void ClearBusyFlags()
{
    UpdatingGrid = false;
}
