import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvane.App

ScreenScaffold {
    id: screen
    title: "Account"

    SettingsViewModel {
        id: viewModel
        onSnackbar: (text) => { if (screen.visible) Snackbars.show(text) }
    }

    component SettingsRow: ItemDelegate {
        id: row
        property string glyph
        property string subtitle
        property color tint: "white"
        width: parent ? parent.width : 0
        contentItem: RowLayout {
            spacing: 16
            Icon { name: row.glyph; color: row.tint }
            Column {
                Layout.fillWidth: true
                AppLabel { text: row.text; color: row.tint; font.pixelSize: 16; width: parent.width; elide: Text.ElideRight }
                AppLabel {
                    visible: row.subtitle.length > 0
                    text: row.subtitle
                    color: "#9E9E9E"
                    font.pixelSize: 13
                    width: parent.width
                    elide: Text.ElideRight
                }
            }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ContentWidth {
            id: content
            y: 8
            maxWidth: 600

            SettingsRow {
                glyph: "account_circle"
                text: viewModel.name
                subtitle: viewModel.email
                hoverEnabled: false
                focusPolicy: Qt.NoFocus
            }
            SettingsRow {
                glyph: "dns"
                text: "Server"
                subtitle: viewModel.server
                hoverEnabled: false
                focusPolicy: Qt.NoFocus
            }
            AppLabel {
                visible: viewModel.loginStoreNote.length > 0
                width: parent.width
                leftPadding: 56
                rightPadding: 16
                text: viewModel.loginStoreNote
                color: Theme.muted
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            MenuSeparator { width: parent.width }
            SettingsRow {
                glyph: "download_done"
                text: "Downloads"
                subtitle: "Songs saved on this device"
                onClicked: viewModel.openDownloads()
            }
            SettingsRow {
                glyph: "lock_outline"
                text: "Change password"
                subtitle: "Your other devices will be signed out"
                onClicked: changePassword.open()
            }
            SettingsRow {
                glyph: "logout"
                text: "Log out"
                onClicked: viewModel.logout()
            }
            MenuSeparator { width: parent.width }
            SettingsRow {
                glyph: "delete_forever"
                tint: Theme.error
                text: "Delete account"
                subtitle: "Deletes your songs, playlists and favorites for good"
                onClicked: deleteAccount.open()
            }
        }
    }

    ChangePasswordDialog {
        id: changePassword
        objectName: "changePasswordDialog"
        onAnswered: (changed) => { if (screen.visible) viewModel.passwordDialogClosed(changed) }
    }
    DeleteAccountDialog {
        id: deleteAccount
        objectName: "deleteAccountDialog"
        onAnswered: (deleted) => { if (screen.visible) viewModel.deleteDialogClosed(deleted) }
    }
}
