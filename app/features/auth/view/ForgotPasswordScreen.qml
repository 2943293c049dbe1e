import QtQuick
import QtQuick.Controls
import Orvane.App

AuthScreen {
    id: screen
    busy: viewModel.busy

    ForgotPasswordViewModel {
        id: viewModel
        onSnackbar: (text) => { if (screen.visible) Snackbars.show(text) }
    }

    function reset() { viewModel.resetPassword(email.text, code.text, newPassword.text) }

    AppLabel {
        text: "Reset password"
        font.pixelSize: 28
        font.weight: Font.Bold
        color: "white"
    }
    AppLabel {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: "#9E9E9E"
        text: viewModel.explanation
    }
    CustomField {
        id: email
        hint: "Email"
        error: viewModel.emailError
        text: viewModel.initialEmail(screen.routeExtra)
        onAccepted: viewModel.codeStep ? code.focusField() : viewModel.sendCode(email.text)
    }

    // Email step
    AuthGradientButton {
        visible: !viewModel.codeStep
        text: "Send code"
        onClicked: viewModel.sendCode(email.text)
    }
    TextButton {
        visible: !viewModel.codeStep
        anchors.horizontalCenter: parent.horizontalCenter
        text: "I already have a code"
        onClicked: viewModel.alreadyHaveCode(email.text)
    }

    // Code step
    CustomField {
        id: code
        visible: viewModel.codeStep
        hint: "Code"
        error: viewModel.codeError
        onAccepted: newPassword.focusField()
    }
    CustomField {
        id: newPassword
        visible: viewModel.codeStep
        hint: "New password"
        obscure: true
        error: viewModel.newPasswordError
        onAccepted: screen.reset()
    }
    AuthGradientButton {
        visible: viewModel.codeStep
        text: "Reset password"
        onClicked: screen.reset()
    }
    TextButton {
        visible: viewModel.codeStep
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Send a new code"
        onClicked: viewModel.sendNewCode()
    }
}
