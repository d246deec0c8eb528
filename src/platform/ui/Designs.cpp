/*
 * Maps each design style to a Qt widget style and a palette, and applies both to the running
 * application. A Look holds the few colours a design is defined by; designPalette expands them
 * into the palette roles, picking text, tool tip and link colours by whether the design is dark.
 * AppStyler::setStyle records the choice, then sets the style and the palette on QApplication,
 * from which every widget takes them.
 */
#include "platform/ui/Designs.h"

#include <QApplication>
#include <QColor>
#include <QStyle>
#include <QStyleFactory>

namespace ui {

namespace {

// The few colours a design is made of; the rest of the palette is derived from them.
struct Look {
    const char *window;     // window and dialog background
    const char *button;     // buttons, headers, tool bars
    const char *base;       // edit fields and grid cells
    const char *highlight;  // selection
    const char *selectText; // text on the selection
    bool dark;              // light text on dark surfaces
};

// Each case gives hex colour strings that QColor parses only when the palette is built.
Look lookOf(DesignStyle style)
{
    switch (style) {
    case DesignStyle::WindowsXP:
        return {"#ECE9D8", "#ECE9D8", "#FFFFFF", "#316AC5", "#FFFFFF", false};
    case DesignStyle::WindowsVista:
        return {"#F0F0F0", "#E9E9E9", "#FFFFFF", "#3399FF", "#FFFFFF", false};
    case DesignStyle::Windows7:
        return {"#F0F0F0", "#E3E8EE", "#FFFFFF", "#3399FF", "#FFFFFF", false};
    case DesignStyle::Windows8:
        return {"#F0F0F0", "#E1E1E1", "#FFFFFF", "#1E90FF", "#FFFFFF", false};
    case DesignStyle::Windows10:
        return {"#FFFFFF", "#E1E1E1", "#FFFFFF", "#0078D7", "#FFFFFF", false};
    case DesignStyle::Office2003Blue:
        return {"#C3DAF9", "#D7E7FC", "#FFFFFF", "#FFC076", "#000000", false};
    case DesignStyle::Office2003Classic:
        return {"#D4D0C8", "#D4D0C8", "#FFFFFF", "#0A246A", "#FFFFFF", false};
    case DesignStyle::Office2003Olive:
        return {"#E1E6CA", "#ECF0D6", "#FFFFFF", "#93A070", "#000000", false};
    case DesignStyle::Office2003Silver:
        return {"#E3E3EB", "#EEEEF4", "#FFFFFF", "#A9A9C6", "#000000", false};
    case DesignStyle::Office2007Luna:
        return {"#BFDBFF", "#D5E6FB", "#FFFFFF", "#FFE08C", "#000000", false};
    case DesignStyle::Office2007Obsidian:
        return {"#535353", "#6A6A6A", "#3C3C3C", "#FFD87C", "#000000", true};
    case DesignStyle::Office2007Silver:
        return {"#D0D4DD", "#E3E6EC", "#FFFFFF", "#FFD87C", "#000000", false};
    case DesignStyle::Office2010Blue:
        return {"#CFDDEE", "#DFE9F5", "#FFFFFF", "#FCD979", "#000000", false};
    case DesignStyle::Office2010Silver:
        return {"#E9EDF1", "#F2F4F7", "#FFFFFF", "#FCE08C", "#000000", false};
    case DesignStyle::Office2010Black:
        return {"#505050", "#696969", "#3A3A3A", "#FCD979", "#000000", true};
    case DesignStyle::Office2013Gray:
        return {"#D4D4D4", "#E5E5E5", "#FFFFFF", "#CDE6F7", "#000000", false};
    case DesignStyle::Office2013LightGray:
        return {"#F3F3F3", "#F8F8F8", "#FFFFFF", "#CDE6F7", "#000000", false};
    case DesignStyle::Office2013White:
        return {"#FFFFFF", "#FAFAFA", "#FFFFFF", "#CDE6F7", "#000000", false};
    case DesignStyle::Office2016Black:
        return {"#262626", "#363636", "#1E1E1E", "#0078D7", "#FFFFFF", true};
    case DesignStyle::Office2016Gray:
        return {"#B2B2B2", "#C8C8C8", "#F0F0F0", "#0078D7", "#FFFFFF", false};
    case DesignStyle::Office2016White:
        return {"#FFFFFF", "#F3F3F3", "#FFFFFF", "#0078D7", "#FFFFFF", false};
    }
    // Reached only for a value outside the enumerators, since every enumerator returns above; it
    // falls back to the design AppStyler starts with.
    return lookOf(DesignStyle::Office2010Silver);
}

} // namespace

QString qtStyleName(DesignStyle style)
{
    switch (style) {
    case DesignStyle::WindowsXP:
    case DesignStyle::WindowsVista:
    case DesignStyle::Windows7:
    case DesignStyle::Office2003Classic:
        // These four designs use the classic Windows style; every other design is drawn with
        // Fusion.
        return QStringLiteral("Windows");
    default:
        return QStringLiteral("Fusion");
    }
}

QPalette designPalette(DesignStyle style)
{
    const Look look = lookOf(style);
    const QColor window(look.window);
    const QColor button(look.button);
    const QColor base(look.base);
    const QColor text = look.dark ? QColor("#F0F0F0") : QColor("#000000");
    const QColor disabledText = look.dark ? QColor("#8C8C8C") : QColor("#8C8C8C");

    // This constructor derives the remaining roles (light, dark and mid shades) from the button
    // and window colours; the settings below then override the roles a design cares about.
    QPalette p(button, window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    // Alternate rows are shaded slightly: lighter on dark designs, darker on light ones. For
    // example, white #FFFFFF darkened by 104 has its value divided by 1.04, giving #F5F5F5.
    p.setColor(QPalette::AlternateBase, look.dark ? base.lighter(115) : base.darker(104));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, look.dark ? QColor("#3C3C3C") : QColor("#FFFFE1"));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Highlight, QColor(look.highlight));
    p.setColor(QPalette::HighlightedText, QColor(look.selectText));
    p.setColor(QPalette::Link, look.dark ? QColor("#6CB4FF") : QColor("#0000EE"));
    // Set for the Disabled group only, after the all-group settings above, so only disabled text
    // turns grey.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

void AppStyler::setStyle(DesignStyle style)
{
    m_style = style;
    // Without a widget application, only the choice is stored.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    const QString name = qtStyleName(style);
    // The widget style is replaced only when its name differs, ignoring case, so a switch between
    // two designs on the same Qt style changes colours alone.
    if (QApplication::style()->name().compare(name, Qt::CaseInsensitive) != 0) {
        // QStyleFactory gives null for a name it does not know; the current style then stays, and
        // only the palette changes.
        if (QStyle *s = QStyleFactory::create(name))
            QApplication::setStyle(s);
    }
    // The palette is set on every call, so designs sharing a Qt style still get their own colours.
    QApplication::setPalette(designPalette(style));
}

} // namespace ui
