import QtQuick
import QtQuick.Controls
import Orvane.App

// The keys of the whole window, whenever no text field, menu, dialog or sheet has the keyboard:
// the player's keys, Escape to go back, and "?" for the list of keys.
Item {
    id: keys
    readonly property bool free: player.keysAreFree(Window.activeFocusItem)

    PlayerKeysViewModel { id: player }
    NavigationViewModel { id: navigation }
    KeyboardShortcutsSheet { id: shortcutsSheet; objectName: "keyboardShortcutsSheet" }

    component AppShortcut: Shortcut {
        enabled: keys.free
        context: Qt.WindowShortcut
    }

    AppShortcut { sequence: "Space"; onActivated: player.togglePlay() }
    AppShortcut { sequence: "Ctrl+Right"; onActivated: player.next() }
    AppShortcut { sequence: "Ctrl+Left"; onActivated: player.previous() }
    AppShortcut { sequence: "Right"; onActivated: player.seekStepBy(1) }
    AppShortcut { sequence: "Left"; onActivated: player.seekStepBy(-1) }
    AppShortcut { sequence: "Ctrl+Up"; onActivated: player.volumeStepBy(1) }
    AppShortcut { sequence: "Ctrl+Down"; onActivated: player.volumeStepBy(-1) }
    AppShortcut { sequence: "Escape"; onActivated: navigation.router.back() }
    AppShortcut { sequences: ["?", "Shift+?"]; onActivated: shortcutsSheet.open() }
}
