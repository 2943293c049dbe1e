import QtQuick
import QtQuick.Controls
import Orvane.App

// A flat button whose label is written as given (Material would capitalise it).
Button {
    flat: true
    font.capitalization: Font.MixedCase
    Keys.onReturnPressed: clicked()
}
