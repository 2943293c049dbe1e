import QtQuick
import QtQuick.Controls
import Orvane.App

// Shows a router stack: screens are pushed and popped as the stack changes, so the ones below keep
// their state. The player slides up from the bottom edge in 300 ms, and back down when closed.
StackView {
    id: stack
    required property PageStackModel pages

    readonly property int playerSlideMs: 300
    // The address of the screen coming in (push) or going out (pop), for the transitions.
    property string movingPath: ""
    readonly property bool playerMoving: movingPath === "/player"

    function urlOf(page) {
        return "qrc:/Orvane/App/" + page.screen
    }

    function pushRow(row) {
        const page = pages.page(row)
        movingPath = page.path
        push(urlOf(page), { routeExtra: page.extra, routeId: page.routeId || "", routePath: page.path },
             depth === 0 ? StackView.Immediate : StackView.PushTransition)
    }

    Component.onCompleted: {
        for (let row = 0; row < pages.count; ++row)
            pushRow(row)
    }

    Connections {
        target: stack.pages
        function onRowsInserted(parent, first, last) {
            for (let row = first; row <= last; ++row)
                stack.pushRow(row)
        }
        function onRowsRemoved(parent, first, last) {
            if (first === 0) {
                stack.clear(StackView.Immediate)
                return
            }
            stack.movingPath = stack.currentItem ? stack.currentItem.routePath : ""
            stack.pop(stack.get(first - 1))
        }
    }

    pushEnter: Transition {
        NumberAnimation {
            property: "y"
            from: stack.playerMoving ? stack.height : 0
            to: 0
            duration: stack.playerMoving ? stack.playerSlideMs : 0
            easing.type: Easing.InCubic
        }
        NumberAnimation { property: "opacity"; from: stack.playerMoving ? 1 : 0; to: 1; duration: 180 }
    }
    pushExit: Transition {}
    popEnter: Transition {}
    popExit: Transition {
        NumberAnimation {
            property: "y"
            from: 0
            to: stack.playerMoving ? stack.height : 0
            duration: stack.playerMoving ? stack.playerSlideMs : 0
            easing.type: Easing.OutCubic
        }
        NumberAnimation { property: "opacity"; from: 1; to: stack.playerMoving ? 1 : 0; duration: 180 }
    }
}
