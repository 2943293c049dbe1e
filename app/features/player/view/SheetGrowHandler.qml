import QtQuick
import Orvane.App

// On the scrolling content of a resizable sheet: a drag grows the sheet to its highest first;
// only then does the content scroll (bind its interactive to the sheet's atHighest).
DragHandler {
    id: handler
    required property BottomSheet sheet
    property real last: 0

    target: null
    enabled: !sheet.atHighest
    xAxis.enabled: false
    onActiveChanged: last = 0
    onTranslationChanged: {
        sheet.growBy(last - translation.y)
        last = translation.y
    }
}
