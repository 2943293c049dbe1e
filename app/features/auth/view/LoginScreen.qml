import QtQuick
import QtQuick.Controls
import Orvane.App

AuthScreen {
    id: screen
    busy: viewModel.loading

    LoginViewModel {
        id: viewModel
        onSnackbar: (text) => { if (screen.visible) Snackbars.show(text) }
        onClearSecrets: {
            password.clear()
            code.clear()
        }
    }

    AppLabel {
        text: viewModel.secondStep ? "Two-step sign in" : "Sign In"
        font.pixelSize: 28
        font.weight: Font.Bold
        color: "white"
    }

    // First step
    ServerField {
        id: server
        model: viewModel
        visible: !viewModel.secondStep
        onAccepted: email.focusField()
    }
    CustomField {
        id: email
        visible: !viewModel.secondStep
        hint: "Email"
        error: viewModel.emailError
        onAccepted: password.focusField()
        Component.onCompleted: focusField()
    }
    CustomField {
        id: password
        visible: !viewModel.secondStep
        hint: "Password"
        obscure: true
        error: viewModel.passwordError
        onAccepted: viewModel.signIn(server.text, email.text, password.text)
    }
    AuthGradientButton {
        visible: !viewModel.secondStep
        text: "Sign In"
        onClicked: viewModel.signIn(server.text, email.text, password.text)
    }
    TextButton {
        visible: !viewModel.secondStep
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Forgot password?"
        onClicked: viewModel.forgotPassword(server.text, email.text)
    }
    SignInLink {
        visible: !viewModel.secondStep
        lead: "Don't have an account? "
        action: "Sign Up!"
        onActivated: viewModel.goTo("/signup")
    }

    // Second step
    AppLabel {
        visible: viewModel.secondStep
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: "#BDBDBD"
        text: "Enter the 6-digit code from your authenticator app, or one of your recovery codes."
    }
    CustomField {
        id: code
        visible: viewModel.secondStep
        hint: "Code"
        error: viewModel.codeError
        onAccepted: viewModel.verify(code.text)
        onVisibleChanged: if (visible) focusField()
    }
    AuthGradientButton {
        visible: viewModel.secondStep
        text: "Verify"
        onClicked: viewModel.verify(code.text)
    }
    TextButton {
        visible: viewModel.secondStep
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Use a different account"
        onClicked: viewModel.useDifferentAccount()
    }
}
