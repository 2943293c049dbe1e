import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// Where the music plays, its volume and, on this device, its sound output, speed, loudness levelling
// and equaliser.
BottomSheet {
    id: sheet

    SoundSheetModel {
        id: sound
        onSnackbar: (text) => { if (sheet.visible) Snackbars.show(text) }
    }

    component Heading: AppLabel {
        Layout.leftMargin: 16
        Layout.topMargin: 8
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }

    Flickable {
        width: parent.width
        implicitHeight: column.implicitHeight
        height: parent.height
        contentHeight: column.implicitHeight
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 8

            Heading { text: "Playing on" }
            Repeater {
                model: sound.devices
                ItemDelegate {
                    id: deviceRow
                    required property var modelData
                    Layout.fillWidth: true
                    Accessible.name: modelData.title
                    Accessible.role: Accessible.RadioButton
                    Accessible.checked: modelData.selected
                    contentItem: RowLayout {
                        spacing: 16
                        Icon { name: deviceRow.modelData.icon; color: deviceRow.modelData.selected ? Theme.accent : "white" }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            AppLabel {
                                Layout.fillWidth: true
                                text: deviceRow.modelData.title
                                color: deviceRow.modelData.selected ? Theme.accent : "white"
                                elide: Text.ElideRight
                            }
                            AppLabel {
                                Layout.fillWidth: true
                                text: deviceRow.modelData.subtitle
                                color: Theme.muted
                                font.pixelSize: 13
                                elide: Text.ElideRight
                            }
                        }
                        Icon { visible: deviceRow.modelData.selected; name: "check"; color: Theme.accent }
                    }
                    onClicked: sound.playOn(modelData.target)
                }
            }
            AppLabel {
                visible: text.length > 0
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: sound.devicesNote
                color: Theme.muted
                wrapMode: Text.Wrap
                font.pixelSize: 13
            }

            ColumnLayout {
                visible: sound.playsHere
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8
                SoundOutputSection {
                    Layout.fillWidth: true
                    sheetModel: sound
                }
                Button {
                    Layout.leftMargin: 8
                    flat: true
                    text: "Connect a Bluetooth device"
                    icon.name: ""
                    contentItem: RowLayout {
                        spacing: 8
                        Icon { name: "bluetooth"; color: Theme.accent; size: 20 }
                        AppLabel { text: "Connect a Bluetooth device"; color: Theme.accent }
                    }
                    onClicked: sound.connectBluetooth()
                }
            }

            Heading { text: "Volume" }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Icon { name: "volume_down" }
                Slider {
                    Layout.fillWidth: true
                    from: 0
                    to: 1
                    value: sound.volume
                    Accessible.name: "Volume"
                    onMoved: sound.dragVolume(value)
                    onPressedChanged: if (!pressed) sound.endVolumeDrag()
                }
                Icon { name: "volume_up" }
            }

            ColumnLayout {
                visible: sound.playsHere
                Layout.fillWidth: true
                spacing: 8
                Heading { text: "Speed" }
                RowLayout {
                    Layout.leftMargin: 16
                    spacing: 8
                    Repeater {
                        model: sound.speeds
                        AbstractButton {
                            id: chip
                            required property var modelData
                            text: modelData.label
                            checked: modelData.selected
                            Accessible.role: Accessible.RadioButton
                            padding: 8
                            leftPadding: 16
                            rightPadding: 16
                            contentItem: AppLabel {
                                text: chip.text
                                color: chip.checked ? Theme.background : "white"
                                font.weight: chip.checked ? Font.DemiBold : Font.Normal
                            }
                            background: Rectangle {
                                radius: 8
                                color: chip.checked ? Theme.accent : "transparent"
                                border.color: chip.checked ? Theme.accent : Theme.fieldBorder
                            }
                            onClicked: sound.setSpeed(modelData.value)
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    spacing: 16
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        AppLabel {
                            Layout.fillWidth: true
                            text: "Level loudness"
                        }
                        AppLabel {
                            Layout.fillWidth: true
                            text: "Quiet and loud songs play at a similar loudness."
                            color: Theme.muted
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                        }
                        // The words are part of the switch: a tap on them toggles it too.
                        TapHandler {
                            onTapped: {
                                levelSwitch.toggle()
                                levelSwitch.toggled()
                            }
                        }
                    }
                    Switch {
                        id: levelSwitch
                        // The style draws the handle through a shadow effect, which drew nothing
                        // on the software renderer nor on OpenGL without a GPU: the switch showed
                        // no handle. A flat handle shows everywhere.
                        Binding {
                            target: levelSwitch.indicator.handle
                            property: "layer.enabled"
                            value: false
                        }
                        checked: sound.levelsLoudness
                        Accessible.name: "Level loudness"
                        Accessible.description: "Quiet and loud songs play at a similar loudness."
                        onToggled: sound.setLevelsLoudness(checked)
                    }
                }
                EqualiserSection {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                }
            }
            Item { Layout.preferredHeight: 16 }
        }
    }
}
