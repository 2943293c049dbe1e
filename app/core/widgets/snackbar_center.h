#pragma once

#include <QObject>
#include <QQmlEngine>

namespace orvane {

// The one line of transient messages at the bottom of the window: a new message replaces the one
// on screen at once and stays for four seconds.
class SnackbarCenter : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Snackbars)
  QML_SINGLETON
  Q_PROPERTY(int displayMs READ displayMs CONSTANT)
public:
  static constexpr int displayDurationMs = 4000;

  using QObject::QObject;
  int displayMs() const { return displayDurationMs; }
  Q_INVOKABLE void show(const QString& text) { Q_EMIT shown(text); }

Q_SIGNALS:
  void shown(const QString& text);
};

// Where the module's images are (the asset folder the host names).
class AppAssets : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Assets)
  QML_SINGLETON
  Q_PROPERTY(QUrl logo READ logo CONSTANT)
public:
  using QObject::QObject;
  static void setFolder(const QString& folder);
  static QUrl logo();
};

}  // namespace orvane
