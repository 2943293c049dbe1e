import QtQuick
import Orvane.App

// The Home tab: every song, with the recently played and the latest ones first.
SongsScreen {
    screenModel: tabModel
    HomeViewModel { id: tabModel }
}
