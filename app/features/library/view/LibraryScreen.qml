import QtQuick
import QtQuick.Controls
import Orvane.App

// The Library tab; the favourites list joins with the songs screen.
TabScreen {
    title: "Library"
}
