#include <QGuiApplication>

#include <gtest/gtest.h>

// Tests run on a Qt event loop like the application does; the GUI application serves the tests
// that use fonts, images or QML as well as those that need only the event loop.
int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
