import QtQuick
import QtQuick.Controls
import Orvane.App

// The list of a resizable sheet: dragging it or turning the wheel over it grows the sheet to its
// highest first, then scrolls.
ListView {
    id: list
    required property BottomSheet sheet

    clip: true
    interactive: sheet.atHighest
    ScrollBar.vertical: ScrollBar {}

    SheetGrowHandler { sheet: list.sheet }
    SheetWheelHandler { sheet: list.sheet }
}
