import QtQuick
import Orvane.App

// On the scrolling content of a resizable sheet: the wheel grows the sheet to its highest first,
// as a drag does; only then does the content scroll.
WheelHandler {
    required property BottomSheet sheet

    target: null
    enabled: !sheet.atHighest
    acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
    onWheel: (event) => {
        // A notch of the wheel is 120; a touchpad tells pixels.
        const pixels = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * 48
        if (pixels < 0)
            sheet.growBy(-pixels)
    }
}
