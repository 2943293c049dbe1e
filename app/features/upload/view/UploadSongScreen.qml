import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Orvane.App

// "/upload": a cover, an audio file (its tags fill in what is left empty), the texts and a colour;
// the check mark sends it. While it goes up, the form gives way to its progress, and leaving
// asks first.
ScreenScaffold {
    id: screen
    title: "Upload Song"

    UploadSongScreenModel {
        id: form
        onSnackbar: (text) => { if (screen.visible) Snackbars.show(text) }
    }

    // Back holds while an upload runs, so it cannot be lost by accident.
    Connections {
        target: form
        function onUploadChanged() { navigation.router.holdBack(form.uploading) }
    }
    Connections {
        target: navigation.router
        function onLeaveAsked() { leaveDialog.open() }
    }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.background }
        ToolButton {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: screen.showBackArrow
            Accessible.name: "Back"
            contentItem: Icon { name: "arrow_back" }
            onClicked: navigation.router.back()
        }
        AppLabel {
            anchors.centerIn: parent
            text: screen.title
            font.pixelSize: 20
        }
        ToolButton {
            objectName: "sendSong"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            enabled: !form.uploading
            ToolTip.text: "Upload"; ToolTip.visible: hovered; Accessible.name: "Upload"
            contentItem: Icon { name: "check"; opacity: parent.enabled ? 1 : 0.4 }
            onClicked: form.uploadSong()
        }
    }

    UploadProgressView {
        anchors.centerIn: parent
        visible: form.uploading
        title: form.progressTitle
        indeterminate: form.progressIndeterminate
        value: form.progressValue
        percentText: form.percentText
        cancellable: !form.saving
        onCancelled: form.cancelUpload()
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: !form.uploading
        contentHeight: content.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ContentWidth {
            id: content
            y: 16
            maxWidth: 600
            width: scroller.width - 32
            x: 16

            Item {
                id: thumbnailArea
                objectName: "thumbnailArea"
                width: parent.width
                height: 150
                activeFocusOnTab: true
                Keys.onReturnPressed: form.selectImage()
                Keys.onSpacePressed: form.selectImage()
                Accessible.name: "Select the thumbnail for your song"
                Accessible.role: Accessible.Button

                Shape {
                    anchors.fill: parent
                    visible: form.thumbnailSource.length === 0
                    ShapePath {
                        strokeColor: thumbnailArea.activeFocus ? Theme.accent : Theme.fieldBorder
                        strokeWidth: thumbnailArea.activeFocus ? 2 : 1.5
                        strokeStyle: ShapePath.DashLine
                        dashPattern: [6, 4]
                        fillColor: "transparent"
                        startX: 10; startY: 0
                        PathLine { x: thumbnailArea.width - 10; y: 0 }
                        PathArc { x: thumbnailArea.width; y: 10; radiusX: 10; radiusY: 10 }
                        PathLine { x: thumbnailArea.width; y: 140 }
                        PathArc { x: thumbnailArea.width - 10; y: 150; radiusX: 10; radiusY: 10 }
                        PathLine { x: 10; y: 150 }
                        PathArc { x: 0; y: 140; radiusX: 10; radiusY: 10 }
                        PathLine { x: 0; y: 10 }
                        PathArc { x: 10; y: 0; radiusX: 10; radiusY: 10 }
                    }
                }
                Column {
                    anchors.centerIn: parent
                    visible: form.thumbnailSource.length === 0
                    spacing: 12
                    Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "folder_open"; size: 40 }
                    AppLabel { text: "Select the thumbnail for your song"; color: Theme.muted }
                }
                Rectangle {
                    anchors.fill: parent
                    visible: thumbnailArea.activeFocus && form.thumbnailSource.length > 0
                    z: 1
                    color: "transparent"
                    border.color: Theme.accent
                    border.width: 2
                }
                Image {
                    anchors.fill: parent
                    visible: form.thumbnailSource.length > 0
                    source: form.thumbnailSource
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                TapHandler { onTapped: form.selectImage() }
            }

            CustomField {
                objectName: "pickSong"
                visible: form.audioLabel.length === 0
                hint: "Pick Song"
                readOnly: true
                error: form.audioError
                onTapped: form.selectAudio()
            }
            PickedSongTile {
                visible: form.audioLabel.length > 0
                label: form.audioLabel
            }
            CustomField {
                objectName: "artist"
                hint: "Artist Name"
                text: form.artist
                onTextChanged: form.artist = text
                error: form.artistError
                maximumLength: FieldRules.maxSongTextLength
            }
            CustomField {
                objectName: "songName"
                hint: "Song Name"
                text: form.songName
                onTextChanged: form.songName = text
                error: form.songNameError
                maximumLength: FieldRules.maxSongTextLength
            }
            Column {
                width: parent.width
                spacing: 4
                ScrollView {
                    width: parent.width
                    height: Math.max(3, Math.min(8, lyrics.lineCount)) * lyrics.font.pixelSize * 1.45 + 28
                    TextArea {
                        id: lyrics
                        objectName: "lyrics"
                        placeholderText: "Lyrics (optional)"
                        wrapMode: TextEdit.Wrap
                        leftPadding: 16
                        rightPadding: 16
                        topPadding: 14
                        bottomPadding: 14
                        text: form.lyrics
                        onTextChanged: {
                            if (length > form.lyricsLimit)
                                remove(form.lyricsLimit, length)
                            form.lyrics = text
                        }
                        background: Rectangle {
                            radius: 10
                            color: "transparent"
                            border.width: lyrics.activeFocus ? 2 : 1
                            border.color: lyrics.activeFocus ? Theme.accent : Theme.fieldBorder
                        }
                    }
                }
                AppLabel {
                    anchors.right: parent.right
                    text: lyrics.length + "/" + form.lyricsLimit
                    color: Theme.muted
                    font.pixelSize: 12
                }
            }
            ColorWheel {
                id: wheel
                objectName: "colourWheel"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 220
                height: 220
                // The wheel sets its own colour as it is used, which would end a binding: the
                // form's colour (reset after an upload) is handed over whenever it changes.
                Component.onCompleted: color = form.colour
                onPicked: (chosen) => form.colour = chosen
                Connections {
                    target: form
                    function onFormChanged() { if (wheel.color !== form.colour) wheel.color = form.colour }
                }
            }
        }
    }

    ConfirmDialog {
        id: leaveDialog
        objectName: "leaveUpload"
        title: "Cancel the upload?"
        message: "The song is still being uploaded. If you leave now it will be lost."
        confirmLabel: "Cancel upload"
        onAnswered: (confirmed) => {
            if (!confirmed)
                return
            form.cancelUpload()
            navigation.router.pop()
        }
    }
}
