import QtQuick
import QtQuick.Controls
import Orvane.App

// The song's position. While the thumb is dragged the times follow it; the player seeks once, when
// the drag ends. Only the current song can be sought.
Slider {
    id: bar
    required property PlayerViewModel player
    // Whether the bar can be seen; a bar out of sight does not follow the position.
    property bool shown: true

    from: 0
    to: player.durationMs > 0 ? player.durationMs : 1
    // Whole device pixels of the bar: the thumb moves only when it visibly would, so a long song
    // does not redraw the bar for nothing.
    readonly property real millisecondsPerPixel: (to - from) / Math.max(1, availableWidth * Screen.devicePixelRatio)
    Binding on value {
        value: bar.pressed ? bar.player.seekValue
                           : Math.round(bar.player.seekValue / bar.millisecondsPerPixel) * bar.millisecondsPerPixel
        when: bar.shown || bar.pressed
        restoreMode: Binding.RestoreNone
    }
    enabled: player.isCurrent
    Accessible.name: "Seek"
    // The app's arrow keys seek by a few seconds; the bar does not take them.
    focusPolicy: Qt.NoFocus

    onMoved: player.drag(value)
    onPressedChanged: {
        if (pressed)
            player.drag(value)
        else
            player.endDrag(value)
    }

    background: Item {
        x: bar.leftPadding
        y: bar.topPadding + bar.availableHeight / 2 - height / 2
        width: bar.availableWidth
        height: 4
        Rectangle { anchors.fill: parent; radius: 2; color: "white"; opacity: 0.2 }
        Rectangle { width: bar.visualPosition * parent.width; height: parent.height; radius: 2; color: "white" }
    }
}
