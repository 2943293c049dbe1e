import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// A sheet that slides up from the bottom of the window, closed by Escape, a tap outside it or
// dragging its handle down. A sheet with a start height (a share of the window) can be dragged
// between its lowest and highest; one without is as high as its content.
Popup {
    id: sheet
    property real startHeight: 0
    property real lowestHeight: 0.3
    property real highestHeight: 0.9
    readonly property bool resizable: startHeight > 0
    property real heightShare: startHeight
    readonly property bool atHighest: !resizable || heightShare >= highestHeight - 0.001
    readonly property real windowHeight: parent ? parent.height : 0
    default property alias content: body.data

    // Dragging the content of a resizable sheet grows it first.
    function growBy(pixels) {
        heightShare = Math.min(highestHeight, heightShare + pixels / windowHeight)
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 640) : 0
    x: parent ? (parent.width - width) / 2 : 0
    y: windowHeight - height
    height: resizable ? windowHeight * heightShare
                      : Math.min(implicitHeight, windowHeight * highestHeight)
    onAboutToShow: heightShare = startHeight

    Overlay.modal: Rectangle { color: "#8C000000" }

    enter: Transition { NumberAnimation { property: "y"; from: sheet.windowHeight; duration: 180; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "y"; to: sheet.windowHeight; duration: 150; easing.type: Easing.InCubic } }

    background: Rectangle {
        color: Theme.surface
        radius: 16
        // Square corners at the bottom edge.
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 16; color: parent.color }
    }

    contentItem: ColumnLayout {
        spacing: 0
        Item {
            id: handle
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            Rectangle { anchors.centerIn: parent; width: 36; height: 4; radius: 2; color: Theme.muted }
            property real pressedShare: 0
            DragHandler {
                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                onActiveChanged: {
                    if (active) {
                        handle.pressedShare = sheet.resizable ? sheet.heightShare : sheet.height / sheet.windowHeight
                    } else if (sheet.resizable ? sheet.heightShare <= sheet.lowestHeight - 0.05
                                               : translation.y > sheet.height / 3) {
                        sheet.close()
                    }
                }
                onTranslationChanged: {
                    if (!sheet.resizable)
                        return
                    const share = handle.pressedShare - translation.y / sheet.windowHeight
                    sheet.heightShare = Math.max(sheet.lowestHeight - 0.1, Math.min(sheet.highestHeight, share))
                }
            }
        }
        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            // The content's own wish, so a clipped sheet does not shrink what it asks for.
            implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
        }
    }
}
