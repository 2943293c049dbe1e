import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// A song's lyrics. Timed lyrics follow the song: the sung line is marked and kept in view, unless
// the user is scrolling; a tap on a line seeks there.
BottomSheet {
    id: sheet
    property alias song: lyrics.song
    startHeight: 0.7
    lowestHeight: 0.3
    highestHeight: 0.95

    LyricsViewModel {
        id: lyrics
        onSnackbar: (text) => Snackbars.show(text)
    }
    onOpened: timedLines.follow()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Layout.bottomMargin: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                AppLabel { Layout.fillWidth: true; text: lyrics.songName; font.pixelSize: 20; font.weight: Font.DemiBold; elide: Text.ElideRight }
                AppLabel { Layout.fillWidth: true; text: lyrics.artist; color: Theme.muted; elide: Text.ElideRight }
            }
            ToolButton {
                visible: lyrics.state === "text"
                ToolTip.text: "Copy lyrics"; ToolTip.visible: hovered; Accessible.name: "Copy lyrics"
                contentItem: Icon { name: "content_copy" }
                onClicked: lyrics.copyLyrics()
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: ({ loading: 0, error: 1, empty: 2, text: lyrics.synced ? 3 : 4 })[lyrics.state]

            BusyIndicator { running: visible; Layout.alignment: Qt.AlignCenter }

            ColumnLayout {
                Item { Layout.fillHeight: true }
                AppLabel {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    text: lyrics.errorText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                TextButton { Layout.alignment: Qt.AlignHCenter; text: "Retry"; onClicked: lyrics.retry() }
                Item { Layout.fillHeight: true }
            }

            AppLabel {
                text: lyrics.emptyText
                color: Theme.muted
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                padding: 24
            }

            SheetList {
                id: timedLines
                sheet: sheet
                model: lyrics.lines
                currentIndex: lyrics.currentLine
                // The sung line stays in view, except while the user scrolls the lines themselves.
                highlightFollowsCurrentItem: false
                onCurrentIndexChanged: follow()
                function follow() {
                    if (!moving && !userScrolled.running && currentIndex >= 0)
                        positionViewAtIndex(currentIndex, ListView.Center)
                }
                // After the user's own scrolling the lines stay where they put them for a while.
                onMovementEnded: userScrolled.restart()
                Timer { id: userScrolled; interval: 4000 }
                delegate: ItemDelegate {
                    required property int index
                    required property string modelData
                    width: ListView.view.width
                    contentItem: AppLabel {
                        text: modelData.length > 0 ? modelData : "♪"
                        wrapMode: Text.Wrap
                        font.pixelSize: 18
                        font.weight: index === lyrics.currentLine ? Font.Bold : Font.Normal
                        color: index === lyrics.currentLine ? Theme.accent : (index < lyrics.currentLine ? Theme.muted : "white")
                    }
                    onClicked: lyrics.seekToLine(index)
                }
            }

            Flickable {
                clip: true
                contentHeight: plainText.implicitHeight + 32
                interactive: sheet.atHighest
                ScrollBar.vertical: ScrollBar {}
                SheetGrowHandler { sheet: sheet }
                SheetWheelHandler { sheet: sheet }
                TextEdit {
                    id: plainText
                    x: 16
                    width: parent.width - 32
                    text: lyrics.text
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: Text.Wrap
                    color: "white"
                    selectionColor: Theme.accent
                    font.pixelSize: 16
                }
            }
        }
    }
}
