/*
 * Turns the program's arguments into a CommandLine in one left-to-right pass. A later flag
 * overwrites an earlier one, so the last --server decides the server. An error, once set, stays
 * even if a later --server succeeds, and the pass carries on after it. usage returns fixed help
 * text.
 */
#include "command_line.h"

#include "core/constants/server_address.h"

namespace orvane {

CommandLine CommandLine::parse(const QStringList& arguments)
{
  CommandLine line;
  const QString serverOption = QStringLiteral("--server");
  for (qsizetype index = 0; index < arguments.size(); ++index) {
    const QString& argument = arguments[index];
    if (argument == u"--help" || argument == u"-h") {
      line.help = true;
    } else if (argument == u"--version") {
      line.version = true;
    } else if (argument == serverOption || argument.startsWith(serverOption + u'=')) {
      // inline_ is true for "--server=URL". The value is then the text after the "=", so
      // "--server=host:8080" gives "host:8080".
      const bool inline_ = argument != serverOption;
      // A bare --server as the last argument has no value to take, so only the error is recorded.
      if (!inline_ && index + 1 >= arguments.size()) {
        line.error = QStringLiteral("--server needs an address, such as https://music.example.com.");
        continue;
      }
      // In the two-argument form, ++index consumes the next argument, so it is never read as an
      // option of its own, even when it starts with "--".
      const QString typed = inline_ ? argument.mid(serverOption.size() + 1) : arguments[++index];
      line.server = normaliseServerAddress(typed);
      if (!line.server)
        line.error = QStringLiteral("Not a server address: %1").arg(typed);
    }
  }
  return line;
}

QString CommandLine::usage()
{
  return QStringLiteral(
      "Usage: orvane-music [--server URL]\n"
      "\n"
      "  --server URL  talk to the Orvane server at URL (https://host[:port], or host[:port]);\n"
      "                it becomes the remembered server after a successful sign-in\n"
      "  --help        show this text and exit\n"
      "  --version     show the version and exit\n");
}

}  // namespace orvane
