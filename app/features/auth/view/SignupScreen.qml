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

    function submit() { viewModel.signUp(name.text, email.text, password.text) }

    Label {
        text: "Sign up"
        font.pixelSize: 28
        font.weight: Font.Bold
        color: "white"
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
        lead: "Already hae an account? "
        action: "Sign in!"
        onActivated: viewModel.goTo("/login")
    }
}
