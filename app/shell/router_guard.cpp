/*
 * Decides redirects for the router's guard; each function gives no value when the location may
 * stay, and otherwise the location to go to instead.
 */
#include "router_guard.h"

#include "features/songs/model/song_model.h"

#include <QStringList>

namespace orvane {

namespace {

bool isSignInLocation(const QString& location)
{
  static const QStringList signIn{QStringLiteral("/login"), QStringLiteral("/signup"), QStringLiteral("/forgot-password")};
  return signIn.contains(location);
}

}  // namespace

std::optional<QString> sessionRedirect(const QString& location, SessionGate gate)
{
  const QString splash = QStringLiteral("/splash");
  switch (gate) {
  case SessionGate::Checking:
    // While checking, only the splash screen is allowed; for example "/home" goes to "/splash".
    return location == splash ? std::nullopt : std::optional(splash);
  case SessionGate::SignedIn:
    // A signed-in user on a sign-in screen or on the splash moves on; for example "/login" gives
    // "/home".
    return isSignInLocation(location) || location == splash ? std::optional(QStringLiteral("/home")) : std::nullopt;
  case SessionGate::SignedOut:
    // Signed out, every other location, the splash included, goes to sign-up.
    return isSignInLocation(location) ? std::nullopt : std::optional(QStringLiteral("/signup"));
  }
  return std::nullopt;
}

std::optional<QString> playerRedirect(const QString& location, const QVariant& extra)
{
  if (location == QStringLiteral("/player") && extra.metaType() != QMetaType::fromType<SongModel>())
    return QStringLiteral("/home");
  return std::nullopt;
}

}  // namespace orvane
