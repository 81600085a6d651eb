/*
 * Gathers facts about where the program's files lie on this machine and passes them to
 * ChooseProgramFolders, which decides the folders; the data folder it picks is then created.
 */
#include "platform/program_location.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace kalvex {
namespace {

// Permission bits do not tell about read-only mounts and ACLs: try it.
bool canWriteIn(const QString& folder) {
    // QTemporaryFile replaces the XXXXXX with a unique part and removes the probe file when it
    // goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".kalvex-write-test-XXXXXX")));
    return probe.open();
}

}  // namespace

// The relative path comes from the build-time macro KALVEX_DATA_FROM_BIN.
QString installedFilesFromExecutable() { return QStringLiteral(KALVEX_DATA_FROM_BIN); }

ProgramFolders LocateProgramFolders(const QString& executableFolder, std::optional<bool> executableWritable) {
    const QDir exe(executableFolder);
    ProgramFolderFacts facts;
    facts.executableFolder = exe.absolutePath().toStdString();
    const QString installed = QDir::cleanPath(exe.absoluteFilePath(installedFilesFromExecutable()));
    facts.installedFilesFolder = installed.toStdString();
    // A Skins folder is taken as the sign that the read-only files are present in a folder.
    facts.filesBesideExecutable = QFileInfo(exe.filePath(QStringLiteral("Skins"))).isDir();
    facts.installedFilesExist = QFileInfo(QDir(installed).filePath(QStringLiteral("Skins"))).isDir();
    facts.executableFolderWritable = executableWritable ? *executableWritable : canWriteIn(exe.absolutePath());
    facts.userDataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    ProgramFolders folders = ChooseProgramFolders(facts);
    // No folder is made when the data stay beside the executable, whose folder already exists.
    if (folders.data != facts.executableFolder) QDir().mkpath(QString::fromStdString(folders.data));
    return folders;
}

}  // namespace kalvex
