/*
 * Builds the reset e-mail as header-and-body text and hands it to an external mail program without
 * waiting. sendResetCode logs the code in demo mode, stops with a warning when no program is
 * configured or the address holds control characters, and otherwise queues startSendmail onto the
 * application object's thread. There a QProcess is started, fed the message on standard input and
 * left to report its own failure and delete itself.
 */
#include "reset_mail.h"

#include "logging.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace orvane::server {

namespace {

// A header value made of outside text must not be able to start a header of its own.
bool isSafeHeaderValue(const QString& value)
{
  // Covers C0 controls and DEL, CR and LF among them, which would end the header line early.
  static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
  return !value.contains(control);
}

}  // namespace

QByteArray resetCodeMessage(const ServerContext& context, const QString& email, const QString& code)
{
  // The sender's domain is the host of the public URL; a URL without a host gives localhost.
  const QString host = QUrl(context.publicUrl).host();
  // The C locale keeps day and month names in English whatever the server's locale; converting to
  // UTC makes the fixed +0000 offset true.
  const QString date = QLocale::c().toString(context.now().toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss +0000"));
  // Lines end in CRLF with a blank line between header and body; the body is raw UTF-8, as the
  // 8bit transfer encoding declares.
  const QString message = QStringLiteral(
                              "From: Orvane Music <no-reply@%1>\r\n"
                              "To: %2\r\n"
                              "Subject: Your Orvane Music password reset code\r\n"
                              "Date: %3\r\n"
                              "MIME-Version: 1.0\r\n"
                              "Content-Type: text/plain; charset=utf-8\r\n"
                              "Content-Transfer-Encoding: 8bit\r\n"
                              "\r\n"
                              "Your password reset code is %4.\r\n"
                              "It is valid for 15 minutes. If you did not ask for it, ignore this message.\r\n")
                              .arg(host.isEmpty() ? QStringLiteral("localhost") : host, email, date, code);
  return message.toUtf8();
}

namespace {

void startSendmail(const ServerContext& context, const QString& email, const QString& code)
{
  // Parented to the application object so it outlives this function; exactly one of the two
  // handlers below deletes it.
  auto* sendmail = new QProcess(QCoreApplication::instance());
  QObject::connect(sendmail, &QProcess::finished, sendmail, [sendmail, email](int exitCode, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || exitCode != 0)
      qCWarning(lcServerAccounts).noquote() << "The mail program failed (exit code" << exitCode << ") to send the reset code for" << email;
    sendmail->deleteLater();
  });
  QObject::connect(sendmail, &QProcess::errorOccurred, sendmail, [sendmail, email](QProcess::ProcessError error) {
    // A crash or other error is followed by finished, whose handler logs and deletes; only a
    // failed start never reaches finished, so only it is handled here.
    if (error != QProcess::FailedToStart)
      return;
    qCWarning(lcServerAccounts).noquote() << "The mail program could not be started to send the reset code for" << email;
    sendmail->deleteLater();
  });
  // -t takes the recipient from the To header; -i keeps a line holding a lone dot from ending the
  // message.
  sendmail->start(context.sendmailProgram, {QStringLiteral("-t"), QStringLiteral("-i")});
  sendmail->write(resetCodeMessage(context, email, code));
  // Closing the write channel gives the program end of input once the message is read.
  sendmail->closeWriteChannel();
}

}  // namespace

void sendResetCode(const ServerContext& context, const QString& email, const QString& code)
{
  // In demo mode the code is logged whether or not mail can be sent.
  if (context.demo)
    qCInfo(lcServerAccounts).noquote() << QStringLiteral("Password reset code for %1: %2 (valid for 15 minutes)").arg(email, code);
  if (context.sendmailProgram.isEmpty()) {
    // Without a program only the non-demo server warns, as the demo log already holds the code.
    if (!context.demo)
      qCWarning(lcServerAccounts).noquote() << "No mail program is configured (--sendmail): the reset code for" << email
                           << "could not be sent";
    return;
  }
  if (!isSafeHeaderValue(email)) {
    qCWarning(lcServerAccounts).noquote() << "Refused to mail a reset code to an address with control characters";
    return;
  }
  // Requests run on worker threads without an event loop; the mail program is watched from the
  // main thread's.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [context, email, code] {
    startSendmail(context, email, code);
  });
}

}  // namespace orvane::server
