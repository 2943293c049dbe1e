import QtQuick
import Orvane.App

// The brand logo at size × size.
Image {
    property int size: 72

    width: size
    height: size
    source: Assets.logo
    sourceSize: Qt.size(size * 2, size * 2)
    fillMode: Image.PreserveAspectFit
    smooth: true
    Accessible.name: "Orvane Music"
}
