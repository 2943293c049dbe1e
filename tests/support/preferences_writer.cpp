// Rewrites a preferences file without pause until it is killed, as an app that saves songs for
// offline listening does; a test kills it at random moments and reads what is left.
#include "core/platform/desktop/json_file_preferences.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
  QCoreApplication application(argc, argv);
  if (argc < 2)
    return 2;
  orvane::JsonFilePreferences preferences(QString::fromLocal8Bit(argv[1]));
  QStringList index;
  for (int round = 0;; ++round) {
    // A growing index of saved songs, large enough that a write takes a while.
    index << QStringLiteral(R"({"song":{"id":"s%1","song_name":"Song %1"},"audio_file":"s%1.mp3","bytes":%1})").arg(round);
    if (index.size() > 400)
      index.removeFirst();
    preferences.setStringList(QStringLiteral("downloads_u1"), index);
  }
}
