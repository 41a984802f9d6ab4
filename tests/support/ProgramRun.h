#pragma once
// For the process tests (crash safety, faults, locks, batch runs): runs the real
// program without a display on a work folder, with MORAPACK_FAULT set as asked, and
// reads what it left on disk with the archive core.

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/table_file.h"
#include "support/ArchiveBuilder.h"

namespace testsupport {

struct Run {
    bool finished = false;
    bool killed = false;  // ended by SIGKILL
    int exitCode = -1;    // when it exited
    QStringList boxes;    // the error boxes, "title: text", in order
    QStringList seam;     // the lines of MORAPACK_FAULT
    QString errors;       // all of standard error
};

// Starts build/morapack ARGUMENTS in `folder`, its program folder `home` (default
// `folder`/home).
inline void startProgram(QProcess& process, const QString& folder, const QStringList& arguments,
                         const QString& fault = {}, const QString& home = {}) {
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MORAPACK_HOME", home.isEmpty() ? folder + "/home" : home);
    env.insert("WINEPREFIX", folder + "/no-wine");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    if (fault.isEmpty()) {
        env.remove("MORAPACK_FAULT");
    } else {
        env.insert("MORAPACK_FAULT", fault);
    }
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("MORAPACK_BUILD_DIR") + "/morapack", arguments);
}

// Waits for a started program and collects what it reported.
inline Run finishProgram(QProcess& process) {
    Run run;
    run.finished = process.waitForFinished(60000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.killed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromUtf8(process.readAllStandardError());
    for (const QString& line : run.errors.split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("MORAPACK_FAULT")) {
            run.seam << line;
        } else if (line.contains("MoraPack") && line.contains(": ")) {
            run.boxes << line;
        }
    }
    return run;
}

inline Run runProgram(const QString& folder, const QStringList& arguments, const QString& fault = {},
                      const QString& home = {}) {
    QProcess process;
    startProgram(process, folder, arguments, fault, home);
    return finishProgram(process);
}

// Runs build/morapack-tool ARGUMENTS in `folder`, its program folder `home` (default
// `folder`/home): the other program of tests where two front-ends meet one archive.
inline Run runTool(const QString& folder, const QStringList& arguments, const QString& home = {}) {
    QProcess process;
    process.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MORAPACK_HOME", home.isEmpty() ? folder + "/home" : home);
    env.remove("MORAPACK_FAULT");
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("MORAPACK_BUILD_DIR") + "/morapack-tool", arguments);
    return finishProgram(process);
}

// Waits until a program held by a "pause" rule has made its marker file.
inline bool waitForFile(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path)) {
        if (timer.elapsed() > 30000) return false;
        QThread::msleep(5);
    }
    return true;
}

// One operation of a traced run ("MORAPACK_FAULT write 7 /path").
struct Operation {
    QString kind;
    int number = 0;
    QString file;    // the file name part of the path ("a.$p$", "Te00000.$$$"); "" for a folder
    QString path;    // as traced; for a rename "from -> to"
};

inline std::vector<Operation> operationsOf(const Run& run) {
    std::vector<Operation> operations;
    static const QRegularExpression line("^MORAPACK_FAULT (\\w+) (\\d+) (.*)$");
    for (const QString& text : run.seam) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch()) continue;
        Operation op;
        op.kind = m.captured(1);
        op.number = m.captured(2).toInt();
        op.path = m.captured(3);
        const QString first = op.path.section(" -> ", 0, 0);
        op.file = QFileInfo(first).isDir() ? QString() : first.section('/', -1);
        operations.push_back(op);
    }
    return operations;
}

// The counts of a run with "count": kind -> number of operations.
inline std::map<QString, int> countsOf(const Run& run) {
    std::map<QString, int> counts;
    for (const QString& text : run.seam) {
        if (!text.startsWith("MORAPACK_FAULT count ")) continue;
        for (const QString& item : text.mid(21).split(' ', Qt::SkipEmptyParts))
            counts[item.section('=', 0, 0)] = item.section('=', 1).toInt();
    }
    return counts;
}

// An archive as the core loads it (recovering a stopped save first).
inline Contents readPair(const QString& tablePath) { return readPair(tablePath.toStdString()); }

inline QString describe(const Contents& contents) {
    if (!contents) return "<no archive>";
    QStringList parts;
    for (const auto& [name, bytes] : *contents)
        parts << QString::fromStdString(name + ":" + (bytes.size() <= 16 ? bytes : std::to_string(bytes.size()) + " bytes"));
    return parts.join(',');
}

// Every file below `folder` (relative path -> bytes), folders left out.
inline std::map<QString, QByteArray> snapshot(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files[QDir(folder).relativeFilePath(path)] = file.readAll();
    }
    return files;
}

// The files of a save (NAME.$p$, NAME.$t$, its journal NAME.$j$) in `folder`.
inline QStringList saveTempFiles(const QString& folder) {
    return QDir(folder).entryList({"*.$p$", "*.$t$", "*.$j$", "*.$P$", "*.$T$", "*.$J$"}, QDir::Files);
}

// The staged files left in the program folder's staging folder.
inline QStringList stagedFiles(const QString& folder) {
    return QDir(folder + "/home/Temp").entryList({"Te*.$$$"}, QDir::Files);
}

// Copies the files of `from` (not its subfolders) into `to`.
// Copies the files of a folder with their last write times, as cp -p does: a stopped
// save's journal compares the pack's write time with the one it recorded.
inline void copyFiles(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden)) {
        QFile::remove(to + "/" + name);
        QFile::copy(from + "/" + name, to + "/" + name);
        struct stat info;
        if (::stat(QFile::encodeName(from + "/" + name).constData(), &info) == 0) {
            const struct timespec times[2] = {info.st_atim, info.st_mtim};
            ::utimensat(AT_FDCWD, QFile::encodeName(to + "/" + name).constData(), times, 0);
        }
    }
}

}  // namespace testsupport
