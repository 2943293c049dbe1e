#pragma once

#include "server_context.h"

#include <QByteArray>
#include <QString>

namespace orvane::server {

// The e-mail that carries a password reset code, as RFC 5322 text that `sendmail -t` reads.
QByteArray resetCodeMessage(const ServerContext& context, const QString& email, const QString& code);

// Hands the reset code to the configured mail program without waiting for it. The code reaches
// the log only on the development server (--demo); otherwise the log says whether mail went out.
void sendResetCode(const ServerContext& context, const QString& email, const QString& code);

}  // namespace orvane::server
