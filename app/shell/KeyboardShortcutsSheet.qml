import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// The keys the app knows, opened with "?".
BottomSheet {
    id: sheet

    ColumnLayout {
        width: parent.width
        spacing: 0
        AppLabel {
            Layout.leftMargin: 16
            Layout.bottomMargin: 8
            text: "Keyboard shortcuts"
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        GridLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            columns: 2
            columnSpacing: 24
            rowSpacing: 6
            // Key and what it does, in turn.
            Repeater {
                model: [
                    "Space", "Play or pause",
                    "Ctrl + →  /  Ctrl + ←", "Next / previous song",
                    "→  /  ←", "Forward / back 5 seconds",
                    "Ctrl + ↑  /  Ctrl + ↓", "Louder / softer",
                    "Ctrl + F  or  /", "Search",
                    "F5  or  Ctrl + R", "Load the list again",
                    "↑  /  ↓", "Move through the songs",
                    "Enter", "Play the selected song",
                    "Ctrl + D", "Favorite the selected song",
                    "Menu  or  Shift + F10", "Open the selected song's menu",
                    "Escape", "Close a sheet, clear the search or go back",
                    "?", "This list",
                ]
                delegate: AppLabel {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: index % 2 === 1
                    text: modelData
                    font.weight: index % 2 === 0 ? Font.DemiBold : Font.Normal
                    color: index % 2 === 0 ? Theme.accent : "white"
                }
            }
        }
    }
}
