/*
 * The Word export returns the RTF document unchanged.
 */
#include "platform/grid/ExportWord.h"

#include "platform/grid/ExportRtf.h"

namespace grid {

QByteArray gridToWordDocument(const ExportSource &source)
{
    return gridToRtf(source);
}

} // namespace grid
