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
    AppPasswordsViewModel {
        id: appPasswords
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
            AppLabel {
                width: parent.width
                leftPadding: 16
                topPadding: 8
                text: "Passwords for other apps"
                font.bold: true
            }
            AppLabel {
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                text: appPasswords.error.length > 0 ? appPasswords.error
                      : "Music apps on your phone or another computer sign in to this server with these."
                color: appPasswords.error.length > 0 ? Theme.error : Theme.muted
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            Repeater {
                model: appPasswords.items
                delegate: ItemDelegate {
                    id: entry
                    required property var modelData
                    objectName: "appPassword-" + modelData.id
                    width: parent ? parent.width : 0
                    hoverEnabled: false
                    focusPolicy: Qt.NoFocus
                    contentItem: Row {
                        spacing: 16
                        Icon { name: "vpn_key"; anchors.verticalCenter: parent.verticalCenter }
                        Column {
                            width: entry.availableWidth - 96
                            anchors.verticalCenter: parent.verticalCenter
                            AppLabel { text: entry.modelData.name; font.pixelSize: 16; width: parent.width; elide: Text.ElideRight }
                            AppLabel {
                                text: entry.modelData.created + " · " + entry.modelData.lastUsed
                                color: "#9E9E9E"
                                font.pixelSize: 13
                                width: parent.width
                                elide: Text.ElideRight
                            }
                        }
                        ToolButton {
                            anchors.verticalCenter: parent.verticalCenter
                            Accessible.name: "Delete " + entry.modelData.name
                            ToolTip.text: "Delete"
                            ToolTip.visible: hovered
                            contentItem: Icon { name: "delete_outline" }
                            onClicked: {
                                deleteAppPassword.passwordId = entry.modelData.id
                                deleteAppPassword.title = "Delete \"" + entry.modelData.name + "\"?"
                                deleteAppPassword.open()
                            }
                        }
                    }
                }
            }
            SettingsRow {
                glyph: "add"
                text: "New password"
                subtitle: "For a music app on your phone or another computer"
                onClicked: newAppPassword.open()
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
    NewAppPasswordDialog {
        id: newAppPassword
        objectName: "newAppPasswordDialog"
        onAnswered: (made) => { if (made) appPasswords.refresh() }
    }
    ConfirmDialog {
        id: deleteAppPassword
        objectName: "deleteAppPasswordDialog"
        property string passwordId
        message: "Apps that sign in with this password are signed out and cannot sign in again with it."
        confirmLabel: "Delete"
        onAnswered: (confirmed) => { if (confirmed) appPasswords.remove(passwordId) }
    }
    DeleteAccountDialog {
        id: deleteAccount
        objectName: "deleteAccountDialog"
        onAnswered: (deleted) => { if (screen.visible) viewModel.deleteDialogClosed(deleted) }
    }
}
