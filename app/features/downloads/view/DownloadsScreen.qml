import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// "/library/downloads": downloads running, then the songs saved on this device. A tap plays a
// saved song from the disk; rows remove their copy at once, "Remove all" asks first.
ScreenScaffold {
    id: screen
    title: "Downloads"

    DownloadsScreenViewModel {
        id: downloads
        onSnackbar: (text) => { if (screen.visible) Snackbars.show(text) }
    }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.background }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                visible: screen.showBackArrow
                Accessible.name: "Back"
                contentItem: Icon { name: "arrow_back" }
                onClicked: navigation.router.back()
            }
            AppLabel {
                Layout.fillWidth: true
                leftPadding: screen.showBackArrow ? 0 : 16
                text: screen.title
                font.pixelSize: 20
            }
            ToolButton {
                visible: downloads.hasSaved
                ToolTip.text: "Remove all"; ToolTip.visible: hovered; Accessible.name: "Remove all"
                contentItem: Icon { name: "delete_sweep" }
                onClicked: removeAllDialog.open()
            }
        }
    }

    component CoverSquare: Rectangle {
        property string source
        property color tint
        width: 56
        height: 56
        radius: 4
        color: tint
        clip: true
        Icon { anchors.centerIn: parent; visible: picture.status !== Image.Ready; name: "music_note"; color: "white" }
        Image {
            id: picture
            anchors.fill: parent
            source: parent.source
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: status === Image.Ready
        }
    }

    AppLabel {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        visible: !downloads.supported || downloads.isEmpty
        text: !downloads.supported ? "Downloading songs is not available in a browser."
                                   : "Nothing downloaded yet. Use the ⋮ menu on a song and choose \"Download for offline\"."
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Theme.muted
    }

    ListView {
        id: rows
        objectName: "downloadRows"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 800)
        visible: downloads.supported && !downloads.isEmpty
        clip: true
        focus: true
        keyNavigationEnabled: true
        ScrollBar.vertical: ScrollBar {}

        header: Column {
            width: rows.width
            Repeater {
                model: downloads.running
                ItemDelegate {
                    id: download
                    required property string songId
                    required property string name
                    required property real progress
                    required property string percentText
                    required property color color
                    width: rows.width
                    contentItem: RowLayout {
                        spacing: 16
                        CoverSquare { tint: download.color }
                        ColumnLayout {
                            Layout.fillWidth: true
                            AppLabel { Layout.fillWidth: true; text: download.name; elide: Text.ElideRight }
                            RowLayout {
                                ProgressBar {
                                    Layout.fillWidth: true
                                    indeterminate: download.progress === 0
                                    value: download.progress
                                }
                                AppLabel { text: download.percentText; color: Theme.muted; font.pixelSize: 12 }
                            }
                        }
                        ToolButton {
                            ToolTip.text: "Cancel download"; ToolTip.visible: hovered; Accessible.name: "Cancel download"
                            contentItem: Icon { name: "close" }
                            onClicked: downloads.cancel(download.songId)
                        }
                    }
                }
            }
            AppLabel {
                visible: downloads.hasSaved
                leftPadding: 16
                topPadding: 8
                bottomPadding: 8
                text: downloads.summary
                color: Theme.muted
            }
        }

        model: downloads.saved
        delegate: ItemDelegate {
            id: row
            required property int index
            required property string songId
            required property string name
            required property string subtitle
            required property string cover
            required property color color
            required property bool current
            required property bool playing
            width: rows.width
            highlighted: current || ListView.isCurrentItem && rows.activeFocus
            onClicked: downloads.play(index)
            Keys.onReturnPressed: downloads.play(index)
            contentItem: RowLayout {
                spacing: 16
                CoverSquare { source: row.cover; tint: row.color }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    AppLabel { Layout.fillWidth: true; text: row.name; elide: Text.ElideRight; font.pixelSize: 15 }
                    AppLabel { Layout.fillWidth: true; text: row.subtitle; elide: Text.ElideRight; color: Theme.muted; font.pixelSize: 13 }
                }
                Icon { visible: row.playing; name: "equalizer"; color: Theme.accent }
                ToolButton {
                    ToolTip.text: "Remove download"; ToolTip.visible: hovered; Accessible.name: "Remove download"
                    contentItem: Icon { name: "delete" }
                    onClicked: downloads.remove(row.songId)
                }
            }
        }
    }

    ConfirmDialog {
        id: removeAllDialog
        title: "Remove all downloads?"
        message: "The songs stay on the server; only the copies on this device are deleted."
        confirmLabel: "Remove all"
        onAnswered: (confirmed) => { if (confirmed) downloads.removeAll() }
    }
}
