/*
 * Picks the alternating background colour of grid rows and clears the shared UpdatingGrid flag,
 * which both clearing functions do alike.
 */
#include "core/JQVGridUtils.h"

#include "core/ctv.h"
#include "shared/BaseUtils2Forms.h"

QColor GetZeilenFarbe(int ARow, bool FixedOrFocused, const QColor &Current)
{
    if (FixedOrFocused || ARow <= 0)
        return Current;
    if (ARow % 2 == 0)
        return QColor(255, 255, 255);
    return ColorFromTColor(JQVDat.ZeilenwechselFarbe);
}

void ClearUpdatingGrid()
{
    UpdatingGrid = false;
}

void ClearBusyFlags()
{
    UpdatingGrid = false;
}
