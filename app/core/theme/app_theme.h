#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>

namespace orvane {

// The application's one theme: Material dark with the accent and surfaces below, whatever the
// system's brightness setting.
class AppTheme : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Theme)
  QML_SINGLETON
  Q_PROPERTY(QColor accent READ accent CONSTANT)
  Q_PROPERTY(QColor secondaryContainer READ secondaryContainer CONSTANT)
  Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer CONSTANT)
  Q_PROPERTY(QColor background READ background CONSTANT)
  Q_PROPERTY(QColor fieldBorder READ fieldBorder CONSTANT)
  Q_PROPERTY(QColor error READ error CONSTANT)
  Q_PROPERTY(QColor muted READ muted CONSTANT)
  Q_PROPERTY(QColor surface READ surface CONSTANT)
  Q_PROPERTY(QColor gradientStart READ gradientStart CONSTANT)
  Q_PROPERTY(QColor gradientEnd READ gradientEnd CONSTANT)
  Q_PROPERTY(QString iconFont READ iconFont CONSTANT)
public:
  using QObject::QObject;

  static QColor accent() { return QColor(0x4F, 0xAC, 0xFE); }
  static QColor secondaryContainer() { return QColor(0x12, 0x3B, 0x7A); }
  static QColor onSecondaryContainer() { return Qt::white; }
  static QColor background() { return QColor(0x12, 0x12, 0x12); }
  static QColor fieldBorder() { return QColor(0x2C, 0x34, 0x46); }
  static QColor error() { return QColor(0xFF, 0x52, 0x52); }
  // Secondary text (an artist under a song name) and the boxes of tiles and cards.
  static QColor muted() { return QColor(0x9E, 0x9E, 0x9E); }
  static QColor surface() { return QColor(0x1E, 0x1E, 0x1E); }
  // The large action button of the sign-in screens: bottom left to top right.
  static QColor gradientStart() { return QColor(16, 80, 200); }
  static QColor gradientEnd() { return QColor(24, 108, 240); }
  // The Material icon font, shipped in the asset folder (loadIconFont); icons are names.
  static QString iconFont() { return QStringLiteral("Material Icons"); }

  // A window this wide (logical pixels) or wider uses the wide layouts.
  static constexpr int expandedWidth = 1024;
  Q_INVOKABLE static bool isExpanded(qreal windowWidth) { return windowWidth >= expandedWidth; }
};

}  // namespace orvane
