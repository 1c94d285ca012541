#include "Colors.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

namespace
{
bool paletteRole(TColor color, QPalette::ColorRole &role)
{
    switch (color) {
    case clBtnFace:
        role = QPalette::Button;
        return true;
    case clBtnShadow:
        role = QPalette::Dark;
        return true;
    case clBtnHighlight:
        role = QPalette::Light;
        return true;
    case clWindowText:
        role = QPalette::WindowText;
        return true;
    default:
        return false;
    }
}
} // namespace

QRgb colorToRgb(TColor color)
{
    if (!isSystemColor(color))
        return qRgb(color & 0xff, (color >> 8) & 0xff, (color >> 16) & 0xff);
    QPalette::ColorRole role;
    if (!paletteRole(color, role))
        return qRgb(0, 0, 0);
    // Opaque always: a system colour is drawn as a solid colour.
    return QGuiApplication::palette().color(QPalette::Active, role).rgb() | 0xff000000u;
}

QColor colorToQColor(TColor color)
{
    return QColor::fromRgb(colorToRgb(color));
}

void installClassicPalette()
{
    const QColor face = colorToQColor(clSilver);
    const QColor shadow = colorToQColor(clGray);
    const QColor highlight = colorToQColor(clWhite);
    const QColor text = colorToQColor(clBlack);
    const QColor base = colorToQColor(clWhite);

    QPalette palette(face);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, face);
        palette.setColor(group, QPalette::Button, face);
        palette.setColor(group, QPalette::Light, highlight);
        palette.setColor(group, QPalette::Midlight, QColor(223, 223, 223));
        palette.setColor(group, QPalette::Mid, QColor(160, 160, 160));
        palette.setColor(group, QPalette::Dark, shadow);
        palette.setColor(group, QPalette::Shadow, text);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, QColor(240, 240, 240));
        palette.setColor(group, QPalette::BrightText, base);
        palette.setColor(group, QPalette::Highlight, colorToQColor(clNavy));
        palette.setColor(group, QPalette::HighlightedText, base);
        palette.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, shadow);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, face);
    palette.setColor(QPalette::Disabled, QPalette::Button, face);
    palette.setColor(QPalette::Disabled, QPalette::Light, highlight);
    palette.setColor(QPalette::Disabled, QPalette::Dark, shadow);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, shadow);
    palette.setColor(QPalette::Disabled, QPalette::Text, shadow);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, shadow);
    palette.setColor(QPalette::Disabled, QPalette::Base, face);
    QGuiApplication::setPalette(palette);
}

void setBlackBackground(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colorToQColor(clBlack));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
