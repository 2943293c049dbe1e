import QtQuick
import QtQuick.Controls
import Orvane.App

// The frame of the application's modal dialogs: 360 wide, centred, over a dark veil.
Dialog {
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 360

    Overlay.modal: Rectangle { color: "#99000000" }
}
