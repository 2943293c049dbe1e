import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// This device's sound outputs, as the sound system lists them, with the system default first.
ColumnLayout {
    id: section
    required property SoundSheetModel sheetModel
    spacing: 8

    AppLabel {
        Layout.leftMargin: 16
        text: "Sound output"
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }
    Repeater {
        model: section.sheetModel.soundOutputs
        ItemDelegate {
            id: outputRow
            required property var modelData
            Layout.fillWidth: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: modelData.title
            Accessible.role: Accessible.RadioButton
            Accessible.checked: modelData.selected
            contentItem: RowLayout {
                spacing: 16
                Icon {
                    name: "speaker"
                    color: outputRow.modelData.selected ? Theme.accent : "white"
                }
                // The system's words: AppLabel shows them as plain text.
                AppLabel {
                    Layout.fillWidth: true
                    text: outputRow.modelData.title
                    color: outputRow.modelData.selected ? Theme.accent : "white"
                    elide: Text.ElideRight
                }
                Icon { visible: outputRow.modelData.selected; name: "check"; color: Theme.accent }
            }
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: section.sheetModel.chooseSoundOutput(modelData.name)
        }
    }
    AppLabel {
        visible: text.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        text: section.sheetModel.outputsNote
        color: Theme.muted
        wrapMode: Text.Wrap
        font.pixelSize: 13
    }
}
