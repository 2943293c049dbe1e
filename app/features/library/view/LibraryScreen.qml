import QtQuick
import Orvane.App

// The Library tab: the favourites.
SongsScreen {
    screenModel: tabModel
    LibraryViewModel { id: tabModel }
}
