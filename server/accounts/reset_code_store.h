#pragma once

#include "server_context.h"

#include <QString>

#include <optional>

namespace orvane::server {

// The reset code an account holds (one at a time; kept as its digest).
struct ResetCode {
  QString userId;
  QString codeHash;
  qint64 expiresAt = 0;
  int guesses = 0;  // at this code, the one being judged included
};

// Password reset codes, and the requests for them counted per address.
class ResetCodeStore {
public:
  static constexpr qint64 codeSeconds = 15 * 60;
  static constexpr qint64 requestWindowSeconds = 60 * 60;

  explicit ResetCodeStore(ServerContext& context) : context_(context) {}

  // Requests for the address (any case) within the window, this one included once recorded.
  int recentRequests(const QString& email) const;
  void recordRequest(const QString& email);
  // A new code for the account, replacing any it had: ten characters from an alphabet without
  // look-alikes (about 50 bits), grouped for reading ("K7QF-9XMD-2R").
  QString issue(const QString& userId);
  // The code of the account with the address, with this guess at it counted (atomically, so
  // guesses sent side by side each see their own number).
  std::optional<ResetCode> countGuess(const QString& email);
  // The stored form of a code as typed: case, blanks and dashes do not matter.
  static QString digestOf(const QString& typedCode);
  void discard(const QString& userId);
  void purgeExpired();

private:
  ServerContext& context_;
};

}  // namespace orvane::server
