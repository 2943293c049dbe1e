/*
 * Sends each diagnostic line to a replaceable sink, falling back to the Qt debug log while no sink
 * is set.
 */
#include "diagnostics.h"

#include <QDebug>

namespace orvane {

namespace {

DiagnosticSink& sink()
{
  static DiagnosticSink current;
  return current;
}

}  // namespace

void logDiagnostic(const QString& text, const QString& error)
{
  const QString line = text + error;
  if (sink())
    sink()(line);
  else
    qDebug().noquote() << line;
}

void setDiagnosticSink(DiagnosticSink newSink) { sink() = std::move(newSink); }

}  // namespace orvane
