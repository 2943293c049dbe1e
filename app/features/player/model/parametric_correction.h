#pragma once

#include "equaliser_settings.h"

#include <QString>

#include <stdexcept>

namespace orvane {

// A file that is no parametric correction this equaliser can use; the message names the first
// line that does not read.
class CorrectionNotRead : public std::runtime_error {
public:
  explicit CorrectionNotRead(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

private:
  QString message_;
};

// Reads a parametric correction in the widely used text form:
//   Preamp: -6.2 dB
//   Filter 1: ON PK Fc 105 Hz Gain 2.8 dB Q 0.70
// with PK peaks and LSC/LS, HSC/HS shelves (a shelf's Q may be left out: 0.71), up to 20 filters
// that are ON; filters that are OFF, blank lines and "#" comments are passed over. The settings
// come back switched on, with the file's preamp or the automatic one. Throws CorrectionNotRead.
EqualiserSettings readParametricCorrection(const QString& text);

}  // namespace orvane
