import QtQuick
import QtQuick.Controls
import Orvane.App

// The spinner at the end of a paged list. After every frame in which it is drawn inside its
// list's visible area it asks for the next page (a page already on its way makes that a no-op),
// so one arriving page that still leaves it in sight brings the next.
BusyIndicator {
    id: spinner
    required property var screenModel
    required property Item list

    running: visible

    function drawnInList() {
        const at = spinner.mapToItem(spinner.list, 0, 0)
        return at.x < list.width && at.x + width > 0 && at.y < list.height && at.y + height > 0
    }

    Connections {
        target: spinner.visible ? spinner.Window.window : null
        function onFrameSwapped() {
            if (spinner.visible && spinner.drawnInList())
                spinner.screenModel.loadMore()
        }
    }
}
