import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// One song, large: cover, title with heart and menu, waveform, seek bar and times, the transport
// and tool rows and the song's details, over a gradient of the song's colour.
Item {
    id: view
    property alias song: player.song
    // The tool row's sheets; they belong to whoever shows one song after another, so a sheet stays
    // open when the song changes.
    required property PlayerSheets sheets
    signal message(string text)

    PlayerViewModel {
        id: player
        onSnackbar: (text) => view.message(text)
    }

    // The waveform, seek bar and time follow the position only while they can be seen: a hidden
    // screen or a player scrolled out of sight makes no frames.
    readonly property bool progressShown: visible
        && column.y + waveform.y < flick.contentY + flick.height
        && column.y + times.y + times.height > flick.contentY

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: player.songColor }
            GradientStop { position: 0.75; color: Theme.background }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 96
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            y: 56
            width: Math.min(560, flick.width - 32)
            x: (flick.width - width) / 2
            spacing: 12

            SongCover {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(420, column.width, Math.max(160, view.height * 0.42))
                Layout.preferredHeight: Layout.preferredWidth
                source: player.thumbnailUrl
                songColor: player.songColor
                radius: 8
            }

            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    AppLabel { Layout.fillWidth: true; text: player.songName; elide: Text.ElideRight; font.pixelSize: 22; font.weight: Font.DemiBold }
                    AppLabel { Layout.fillWidth: true; text: player.artist; elide: Text.ElideRight; color: Theme.muted; font.pixelSize: 15 }
                }
                FavoriteButton {
                    favorite: player.isFavorite
                    onClicked: player.toggleFavorite()
                }
                SongMenuButton {
                    songOf: () => player.song
                    onMessage: (text) => view.message(text)
                }
            }

            Waveform {
                id: waveform
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                amplitudes: player.amplitudes
                Binding on progress { value: player.progress; when: view.progressShown; restoreMode: Binding.RestoreNone }
            }

            SeekBar {
                Layout.fillWidth: true
                player: player
                shown: view.progressShown
            }

            RowLayout {
                id: times
                Layout.fillWidth: true
                AppLabel {
                    color: Theme.muted
                    font.pixelSize: 13
                    Binding on text { value: player.seekText; when: view.progressShown; restoreMode: Binding.RestoreNone }
                }
                Item { Layout.fillWidth: true }
                AppLabel { text: player.durationText; color: Theme.muted; font.pixelSize: 13 }
            }

            TransportRow {
                Layout.fillWidth: true
                player: player
            }

            RowLayout {
                visible: player.deviceName.length > 0
                Layout.alignment: Qt.AlignHCenter
                Icon { name: "speaker_group"; color: Theme.accent; size: 20 }
                AppLabel { text: "Playing on " + player.deviceName; color: Theme.accent }
            }

            RowLayout {
                Layout.fillWidth: true
                Repeater {
                    model: [
                        { tip: "Sound", icon: "devices", color: "white" },
                        { tip: "Lyrics", icon: "lyrics", color: "white" },
                        { tip: player.sleepTimerOn ? "Sleep timer is on" : "Sleep timer", icon: "bedtime",
                          color: player.sleepTimerOn ? Theme.accent : "white" },
                        { tip: "Queue", icon: "queue_music", color: "white" },
                    ]
                    ToolButton {
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        ToolTip.text: modelData.tip
                        ToolTip.visible: hovered
                        Accessible.name: modelData.tip
                        contentItem: Icon {
                            name: modelData.icon
                            color: modelData.color
                            // Outlined when there is nothing behind it.
                            opacity: (index === 1 && !player.hasLyrics) || (index === 2 && !player.sleepTimerOn) ? 0.6 : 1
                        }
                        onClicked: view.sheets.open(index)
                    }
                }
            }

            SongDetailsCard {
                Layout.fillWidth: true
                Layout.topMargin: 8
                player: player
            }
        }
    }
}
