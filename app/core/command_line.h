#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// What the program was started with: "--server URL" (or "--server=URL") to talk to that server
// for this run, "--help" and "--version". Arguments it does not know are ignored.
struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<QString> server;  // normalised
  QString error;                  // what to say when the arguments cannot be used; empty when they can

  static CommandLine parse(const QStringList& arguments);
  static QString usage();
};

}  // namespace orvane
