#pragma once

#include "core/utils/diagnostics.h"

#include <QStringList>

namespace orvane::testing {

// Collects the diagnostic lines written while it lives.
class DiagnosticsCapture {
public:
  DiagnosticsCapture()
  {
    setDiagnosticSink([this](const QString& line) { lines << line; });
  }
  ~DiagnosticsCapture() { setDiagnosticSink({}); }

  QStringList lines;
};

}  // namespace orvane::testing
