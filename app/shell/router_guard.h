#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace orvane {

enum class SessionGate { Checking, SignedIn, SignedOut };

// Where the user may be: the splash screen while the saved session is checked, the sign-in
// screens while signed out, everything else while signed in. None when location is allowed.
std::optional<QString> sessionRedirect(const QString& location, SessionGate gate);

// The player opens only for a song; without one it is the home screen instead.
std::optional<QString> playerRedirect(const QString& location, const QVariant& extra);

}  // namespace orvane
