#pragma once

#include <QString>

#include <functional>

namespace orvane {

// The one way developer diagnostics leave the application: a fixed text followed by the error.
// Never pass a token, password, code or authorised address.
void logDiagnostic(const QString& text, const QString& error);

// Tests capture the lines instead of writing them to the debug log.
using DiagnosticSink = std::function<void(const QString& line)>;
void setDiagnosticSink(DiagnosticSink sink);

}  // namespace orvane
