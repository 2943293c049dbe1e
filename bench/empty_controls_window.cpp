// The yardstick of the window start-up benchmark: an empty Qt Quick Controls window, made the way
// a Qt Quick application makes its first window.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv)
{
  QGuiApplication application(argc, argv);
  QQmlApplicationEngine engine;
  engine.loadData(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow { width: 1280; height: 720; visible: true; title: "Empty" }
)");
  return engine.rootObjects().isEmpty() ? 1 : application.exec();
}
