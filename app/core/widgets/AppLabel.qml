import QtQuick
import QtQuick.Controls

// Every line of text on screen. Plain text whatever it holds: song names, lyrics, playlist and
// device names and the server's messages come from other people, and Qt's automatic format would
// render markup in them, down to fetching the images it names.
Label {
    textFormat: Text.PlainText
}
