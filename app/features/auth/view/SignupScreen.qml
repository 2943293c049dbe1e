import QtQuick
import QtQuick.Controls
import Orvane.App

AuthScreen {
    id: screen
    busy: viewModel.loading

    SignupViewModel {
        id: viewModel
        onSnackbar: (text) => { if (screen.visible) Snackbars.show(text) }
    }

    function submit() { viewModel.signUp(server.text, name.text, email.text, password.text) }

    AppLabel {
        text: "Sign up"
        font.pixelSize: 28
        font.weight: Font.Bold
        color: "white"
    }
    ServerField {
        id: server
        model: viewModel
        onAccepted: name.focusField()
    }
    CustomField {
        id: name
        hint: "Name"
        error: viewModel.nameError
        onAccepted: email.focusField()
        Component.onCompleted: focusField()
    }
    CustomField {
        id: email
        hint: "Email"
        error: viewModel.emailError
        onAccepted: password.focusField()
    }
    CustomField {
        id: password
        hint: "Password"
        obscure: true
        error: viewModel.passwordError
        onAccepted: screen.submit()
    }
    AuthGradientButton {
        text: "Sign Up"
        onClicked: screen.submit()
    }
    SignInLink {
        lead: "Already have an account? "
        action: "Sign in!"
        onActivated: viewModel.goTo("/login")
    }
}
