import QtQuick
import Tarvexa.Controls

// A board's colour as a dot; a board without one is drawn in the fallback colour.
Rectangle {
    property string boardColor
    width: 12
    height: 12
    radius: 6
    color: SettingsColorPalette.displayColor(boardColor)
}
