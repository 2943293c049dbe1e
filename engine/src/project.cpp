/*
 * Builds the project settings the engine starts from: the data folder, resolved beside the program
 * when it is relative, the asset folder and module path inside it, and the entry-point arguments.
 * The UTF-8 copies are kept inside the project so that the C strings handed out stay valid until
 * OrvaneProjectDestroy.
 */
#include "view_controller.h"

#include "platform/program_folder.h"

#include <QDir>

namespace {

// Relative folders are found beside the program, not in the folder it was started from.
QString programFolder() { return QString::fromStdString(ProgramFolder()); }

}  // namespace

extern "C" {

OrvaneProject* OrvaneProjectCreate(const char* data_folder)
{
  auto* project = new OrvaneProject;
  const QString folder = QString::fromUtf8(data_folder ? data_folder : "data");
  // For example, "data" with a program folder of /opt/orvane/bin becomes /opt/orvane/bin/data,
  // while an absolute folder is kept as given.
  project->dataFolder = QDir::isAbsolutePath(folder) ? folder : QDir(programFolder()).filePath(folder);
  project->assetFolder = QDir(project->dataFolder).filePath(QStringLiteral("orvane_assets"));
  project->modulePath = QDir(project->dataFolder).filePath(QStringLiteral("app.so"));
  // These byte arrays back the pointers returned below, so they must be refreshed whenever the
  // paths change.
  project->assetFolderUtf8 = project->assetFolder.toUtf8();
  project->modulePathUtf8 = project->modulePath.toUtf8();
  return project;
}

void OrvaneProjectSetEntryPointArguments(OrvaneProject* project, int argc, const char* const* argv)
{
  project->arguments.clear();
  // A null entry is kept as an empty argument, so the list always holds exactly argc items.
  for (int i = 0; i < argc; ++i)
    project->arguments.append(QByteArray(argv[i] ? argv[i] : ""));
}

const char* OrvaneProjectAssetFolder(const OrvaneProject* project)
{
  return project->assetFolderUtf8.constData();
}

const char* OrvaneProjectModulePath(const OrvaneProject* project)
{
  return project->modulePathUtf8.constData();
}

void OrvaneProjectDestroy(OrvaneProject* project) { delete project; }

}  // extern "C"
