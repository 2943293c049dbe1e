import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Orvane.App

// The songs of one scope: Home (all songs) and Library (favourites) show it with their own
// view-model. On wide windows the shown song stands beside the list.
ScreenScaffold {
    id: screen
    required property var screenModel
    showBackArrow: false
    title: screenModel.title

    NavigationViewModel { id: screenNavigation }

    Connections {
        target: screen.screenModel
        function onSnackbar(text) { if (screen.visible) Snackbars.show(text) }
    }
    Binding {
        target: screen.screenModel
        property: "wide"
        value: Theme.isExpanded(screen.width)
    }

    // F5 or Ctrl+R loads the shown list again.
    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: screen.visible
        onActivated: screen.screenModel.refresh()
    }

    // Ctrl+F or "/" goes to the search field.
    Shortcut {
        sequences: [StandardKey.Find, "/"]
        enabled: screen.visible && !search.activeFocus
        onActivated: search.forceActiveFocus()
    }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.background }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            AppLabel {
                Layout.fillWidth: true
                text: screen.title
                font.pixelSize: 22
                font.weight: Font.DemiBold
            }
            Repeater {
                model: [
                    { tip: "Refresh", icon: "refresh", shown: true },
                    { tip: "Downloads", icon: "download_done", shown: screen.screenModel.library },
                    { tip: "Upload song", icon: "add", shown: true },
                    { tip: "Account", icon: "account_circle", shown: true },
                ]
                ToolButton {
                    required property var modelData
                    visible: modelData.shown
                    ToolTip.text: modelData.tip
                    ToolTip.visible: hovered
                    Accessible.name: modelData.tip
                    contentItem: Icon { name: modelData.icon }
                    onClicked: {
                        switch (modelData.tip) {
                        case "Refresh": screen.screenModel.refreshAll(); break
                        case "Downloads": screenNavigation.router.push("/library/downloads"); break
                        case "Upload song": screenNavigation.router.push("/upload"); break
                        default: screenNavigation.router.push("/settings")
                        }
                    }
                }
            }
        }
    }

    // Home takes on the colour of the song that plays, fading out diagonally.
    Shape {
        id: backdrop
        anchors.fill: parent
        visible: screen.screenModel.backdropColor.a > 0
        ShapePath {
            strokeWidth: 0
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: backdrop.width; y2: backdrop.height
                GradientStop { position: 0.0; color: screen.screenModel.backdropColor }
                GradientStop { position: 0.3; color: "transparent" }
            }
            PathLine { x: backdrop.width; y: 0 }
            PathLine { x: backdrop.width; y: backdrop.height }
            PathLine { x: 0; y: backdrop.height }
            PathLine { x: 0; y: 0 }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillHeight: true
            Layout.preferredWidth: screen.screenModel.wide ? 440 : -1
            Layout.fillWidth: !screen.screenModel.wide
            Layout.maximumWidth: screen.screenModel.wide ? 440 : 800
            Layout.alignment: Qt.AlignHCenter
            spacing: 8

            SongSearchField {
                id: search
                model: screen.screenModel
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Keys.onDownPressed: songRows.forceActiveFocus()
            }

            // A refresh keeps the list in place; this says it is on its way.
            BusyIndicator {
                objectName: "refreshIndicator"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredHeight: 40
                visible: screen.screenModel.refreshing && screen.screenModel.listState !== "loading"
                running: visible
            }

            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: {
                    const state = screen.screenModel.listState
                    if (state === "loading") return 0
                    if (state === "error") return 1
                    if (screen.screenModel.songs.count === 0 && !screen.screenModel.uploadRowShown) return 2
                    return screen.screenModel.homeLayout ? 3 : 4
                }

                Loader {}

                ColumnLayout {
                    Item { Layout.fillHeight: true }
                    AppLabel {
                        Layout.fillWidth: true
                        Layout.margins: 16
                        text: screen.screenModel.errorText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                    TextButton {
                        Layout.alignment: Qt.AlignHCenter
                        text: "Retry"
                        onClicked: screen.screenModel.retry()
                    }
                    TextButton {
                        Layout.alignment: Qt.AlignHCenter
                        visible: screen.screenModel.savedSongsOffered
                        text: "Open downloads"
                        onClicked: screen.screenModel.openDownloads()
                    }
                    Item { Layout.fillHeight: true }
                }

                AppLabel {
                    text: screen.screenModel.emptyText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    padding: 24
                }

                Flickable {
                    clip: true
                    contentHeight: homeColumn.implicitHeight
                    boundsBehavior: Flickable.DragOverBounds
                    onDragEnded: if (contentY < -80) screen.screenModel.refresh()
                    Column {
                        id: homeColumn
                        width: parent.width
                        spacing: 16
                        padding: 16
                        RecentlyPlayedGrid {
                            width: parent.width - 32
                            visible: count > 0
                            height: visible ? implicitHeight : 0
                            screenModel: screen.screenModel
                        }
                        AppLabel { text: "Latest today"; font.pixelSize: 20; font.weight: Font.DemiBold }
                        LatestSongsCarousel {
                            width: parent.width - 32
                            height: 260
                            screenModel: screen.screenModel
                        }
                    }
                }

                ListView {
                    id: songRows
                    clip: true
                    model: screen.screenModel.songs
                    // Rows scrolled out are kept for the rows scrolled in, instead of made anew.
                    reuseItems: true
                    keyNavigationEnabled: true
                    boundsBehavior: Flickable.DragOverBounds
                    onDragEnded: if (contentY < -80) screen.screenModel.refresh()
                    delegate: SongRow {
                        screenModel: screen.screenModel
                        selected: screen.screenModel.wide && songId === screen.screenModel.shownSongId
                    }
                    // Enter plays the selected song; Ctrl+D changes its heart.
                    Keys.onReturnPressed: screen.screenModel.playSong(currentIndex)
                    Keys.onEnterPressed: screen.screenModel.playSong(currentIndex)
                    Keys.onUpPressed: (event) => {
                        if (currentIndex <= 0) search.forceActiveFocus()
                        else decrementCurrentIndex()
                    }
                    // The menu key or Shift+F10 opens the selected song's menu.
                    Shortcut {
                        sequences: ["Menu", "Shift+F10"]
                        enabled: songRows.activeFocus && songRows.currentItem !== null
                        onActivated: songRows.currentItem.openMenu()
                    }
                    Shortcut {
                        sequence: "Ctrl+D"
                        enabled: songRows.activeFocus && songRows.currentIndex >= 0
                        onActivated: screen.screenModel.toggleFavorite(songRows.currentIndex)
                    }
                    footer: Column {
                        width: ListView.view.width
                        AppLabel {
                            visible: screen.screenModel.songs.count === 0
                            width: parent.width
                            padding: 24
                            text: screen.screenModel.emptyText
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                        }
                        UploadRow { visible: screen.screenModel.uploadRowShown; width: parent.width }
                        Item {
                            visible: screen.screenModel.hasMore
                            width: parent.width
                            height: visible ? 72 : 0
                            LoadMoreSpinner {
                                anchors.centerIn: parent
                                visible: screen.screenModel.loadMoreError.length === 0
                                screenModel: screen.screenModel
                                list: songRows
                            }
                            Row {
                                anchors.centerIn: parent
                                visible: screen.screenModel.loadMoreError.length > 0
                                spacing: 16
                                AppLabel { text: screen.screenModel.loadMoreError; anchors.verticalCenter: parent.verticalCenter }
                                TextButton { text: "Retry"; onClicked: screen.screenModel.loadMore() }
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            visible: screen.screenModel.wide
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.fieldBorder
        }

        Item {
            visible: screen.screenModel.wide
            Layout.fillWidth: true
            Layout.fillHeight: true
            AppLabel {
                anchors.centerIn: parent
                visible: screen.screenModel.shownSongId.length === 0
                text: "Select a song"
                color: Theme.muted
            }
            KeyedPlayerView {
                anchors.fill: parent
                // Only the wide layout makes a player; the narrow one opens the player screen.
                songId: screen.screenModel.wide ? screen.screenModel.shownSongId : ""
                song: screen.screenModel.shownSong
                onMessage: (text) => screen.screenModel.snackbar(text)
            }
        }
    }
}
