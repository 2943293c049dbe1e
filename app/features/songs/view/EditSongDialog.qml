import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.App

// Changes a song's name, artist, lyrics and colour; gives the changed fields (nothing when
// cancelled or unchanged).
AppDialog {
    id: dialog
    property var song
    signal saved(var changes)

    title: "Edit song"

    EditSongDialogModel { id: editModel }

    onOpened: {
        editModel.song = dialog.song
        name.text = editModel.songName
        artist.text = editModel.artist
        wheel.color = editModel.songColor
        lyrics.text = editModel.lyrics
        name.error = ""
        artist.error = ""
    }
    onClosed: editModel.release()
    Connections {
        target: editModel
        function onLyricsChanged() { if (editModel.lyricsReady) lyrics.text = editModel.lyrics }
    }

    function save() {
        name.error = editModel.nameProblem(name.text)
        artist.error = editModel.artistProblem(artist.text)
        if (name.error.length > 0 || artist.error.length > 0)
            return
        const changes = editModel.changes(name.text, artist.text, wheel.color, lyrics.text)
        if (Object.keys(changes).length > 0)
            dialog.saved(changes)
        dialog.close()
    }

    ScrollView {
        id: formScroll
        width: parent.width
        implicitHeight: Math.min(form.implicitHeight, 420)
        contentWidth: availableWidth
        // The colour wheel sits below the fold in a low window: show that there is more.
        ScrollBar.vertical.policy: form.implicitHeight > formScroll.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        ColumnLayout {
            id: form
            // Clear of the scroll bar when it shows.
            width: formScroll.availableWidth - (formScroll.ScrollBar.vertical.policy === ScrollBar.AlwaysOn ? 16 : 0)
            spacing: 12
            CustomField { id: name; Layout.fillWidth: true; hint: "Song name" }
            CustomField { id: artist; Layout.fillWidth: true; hint: "Artist name" }
            TextArea {
                id: lyrics
                Layout.fillWidth: true
                Layout.preferredHeight: 120
                enabled: editModel.lyricsReady
                placeholderText: editModel.lyricsHint
                wrapMode: TextEdit.Wrap
                // At most 20000 characters.
                onTextChanged: if (length > 20000) remove(20000, length)
            }
            AppLabel {
                visible: editModel.lyricsError.length > 0
                text: editModel.lyricsError
                color: Theme.error
                Layout.fillWidth: true
                wrapMode: Text.Wrap
            }
            ColorWheel {
                id: wheel
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 200
                Layout.preferredHeight: 200
            }
        }
    }

    footer: DialogButtonBox {
        TextButton { text: "Cancel"; onClicked: dialog.close() }
        TextButton { text: "Save"; onClicked: dialog.save() }
    }
}
