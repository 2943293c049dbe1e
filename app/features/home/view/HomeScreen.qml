import QtQuick
import QtQuick.Controls
import Orvane.App

// The Home tab; the song list joins with the songs screen.
TabScreen {
    title: "Songs"
}
