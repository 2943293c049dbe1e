import QtQuick
import QtQuick.Controls
import Orvane.App

// The sheets of the player's tool row, in its order: sound, lyrics, sleep timer, queue. Each is
// made when first opened, so a song shown in passing fetches no lyrics.
Item {
    id: sheets
    property var song
    property var made: []

    function open(index) {
        if (!made[index]) {
            // Over the whole window, whatever part of it the player fills.
            made[index] = [sound, lyrics, sleepTimer, queue][index].createObject(sheets, { parent: Overlay.overlay })
            if (index === 1)
                made[index].song = Qt.binding(() => sheets.song)
        }
        made[index].open()
    }

    readonly property Component sound: Component { SoundSheet {} }
    readonly property Component lyrics: Component { LyricsSheet {} }
    readonly property Component sleepTimer: Component { SleepTimerSheet {} }
    readonly property Component queue: Component { QueueSheet {} }
}
