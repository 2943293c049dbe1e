import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// Pause at a time, or when this song ends; or turn the timer off.
BottomSheet {
    id: sheet

    SleepTimerSheetModel { id: timer }

    component TimerRow: ItemDelegate {
        id: timerRow
        property string iconName
        Layout.fillWidth: true
        contentItem: RowLayout {
            spacing: 16
            Icon { name: timerRow.iconName }
            AppLabel { Layout.fillWidth: true; text: timerRow.text }
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 0
        AppLabel {
            Layout.margins: 16
            Layout.topMargin: 0
            text: "Sleep timer"
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        RowLayout {
            visible: timer.isOn
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            spacing: 16
            Icon { name: "bedtime"; color: Theme.accent }
            AppLabel { Layout.fillWidth: true; text: timer.statusText }
            TextButton {
                text: "Turn off"
                onClicked: { timer.turnOff(); sheet.close() }
            }
        }
        Repeater {
            model: [15, 30, 45, 60]
            TimerRow {
                required property int modelData
                iconName: "timer"
                text: modelData + " minutes"
                onClicked: { timer.start(modelData); sheet.close() }
            }
        }
        TimerRow {
            iconName: "music_note"
            text: "End of this song"
            onClicked: { timer.startAfterSong(); sheet.close() }
        }
        Item { Layout.preferredHeight: 16 }
    }
}
