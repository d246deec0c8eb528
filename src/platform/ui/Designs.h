#pragma once

#include <QPalette>
#include <QString>

class QApplication;

namespace ui {

// The visual styles the program's designs choose from.
enum class DesignStyle {
    WindowsXP,
    WindowsVista,
    Windows7,
    Windows8,
    Windows10,
    Office2003Blue,
    Office2003Classic,
    Office2003Olive,
    Office2003Silver,
    Office2007Luna,
    Office2007Obsidian,
    Office2007Silver,
    Office2010Blue,
    Office2010Silver,
    Office2010Black,
    Office2013Gray,
    Office2013LightGray,
    Office2013White,
    Office2016Black,
    Office2016Gray,
    Office2016White,
};

// The Qt widget style ("Fusion", "Windows") a design style is drawn with.
QString qtStyleName(DesignStyle style);
// The colours of a design style.
QPalette designPalette(DesignStyle style);

// Carries the chosen style for the whole application: every widget follows the application's
// style and palette, so setting it restyles all windows, open and future.
class AppStyler {
public:
    void setStyle(DesignStyle style);
    DesignStyle style() const { return m_style; }

private:
    DesignStyle m_style = DesignStyle::Office2010Silver;
};

} // namespace ui
