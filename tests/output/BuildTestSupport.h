#pragma once
// Helpers of the build tests: a sandbox app folder, a progress recorder and byte helpers.

#include "model/TScreenSaverFile.h"
#include "output/TBuildPaths.h"
#include "output/TProgressReceiver.h"
#include "system/UnitGlobe.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

struct TProgressEvent {
    quint32 Message = 0;  // WM_PROGRESS_RANGE, WM_PROGRESS_STEP, WM_PROGRESS_STATE, or 0 for a failure
    int Value = 0;
    QString Text;
    bool operator==(const TProgressEvent&) const = default;
};

// Records every call the worker makes; OnStep runs on the worker at each step.
class TRecorder : public TProgressReceiver {
public:
    void ProgressRange(int maximum) override { Add({WM_PROGRESS_RANGE, maximum, {}}); }
    void ProgressStep(int position) override
    {
        Add({WM_PROGRESS_STEP, position, {}});
        if (OnStep)
            OnStep();
    }
    void ProgressState(int state, const QString& path) override
    {
        m_currentState = state;
        Add({WM_PROGRESS_STATE, state, path});
    }
    void BuildFailed(const QString& reason) override { Add({0, 0, reason}); }

    std::vector<TProgressEvent> Events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // The ranges sent, in order.
    std::vector<int> Ranges() const
    {
        std::vector<int> out;
        for (const auto& e : Events())
            if (e.Message == WM_PROGRESS_RANGE)
                out.push_back(e.Value);
        return out;
    }
    std::vector<int> States() const
    {
        std::vector<int> out;
        for (const auto& e : Events())
            if (e.Message == WM_PROGRESS_STATE)
                out.push_back(e.Value);
        return out;
    }
    // Steps sent after the state message `state`, until the next state.
    int StepsIn(int state) const
    {
        int count = 0;
        bool inside = false;
        for (const auto& e : Events()) {
            if (e.Message == WM_PROGRESS_STATE)
                inside = e.Value == state;
            else if (inside && e.Message == WM_PROGRESS_STEP)
                ++count;
        }
        return count;
    }
    int CurrentState() const { return m_currentState; }

    std::function<void()> OnStep;

private:
    void Add(const TProgressEvent& e)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(e);
    }
    mutable std::mutex m_mutex;
    std::vector<TProgressEvent> m_events;
    std::atomic<int> m_currentState{0};
};

// A private app folder: Bin/ with the stubs of the real app folder and a flash.ocx (no
// Windows stubs unless a test writes stand-ins), Output/, a work folder and a media
// folder; Paths() hands its folders to a build.
class TBuildSandbox {
public:
    TBuildSandbox()
    {
        m_root = m_dir.path();
        QDir(m_root).mkpath(QStringLiteral("Bin"));
        QDir(m_root).mkpath(QStringLiteral("Output"));
        QDir(m_root).mkpath(QStringLiteral("Work"));
        QDir(m_root).mkpath(QStringLiteral("Media"));
        const QString appBin = QStringLiteral(TAVOLIN_APP_DIR "/Bin");
        for (const char* name : {"Screensaver.bin", "Execute.bin", "Install.bin"})
            QFile::copy(QDir(appBin).filePath(QLatin1String(name)), Bin(QLatin1String(name)));
        WriteFile(Bin(QStringLiteral("flash.ocx")), QByteArray("module placeholder"));
    }
    TBuildPaths Paths(TOutputTarget target = TOutputTarget::Linux) const
    {
        return {Path(QStringLiteral("Bin")), Path(QStringLiteral("Output")), Work(), target};
    }
    // A stand-in for a Windows player stub: bytes written as Bin/win/<name>.
    void WriteWindowsStub(const QString& name, const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir(m_root).mkpath(QStringLiteral("Bin/win")));
        WriteFile(Bin(QStringLiteral("win/") + name), bytes);
    }
    QString Path(const QString& relative) const { return QDir(m_root).filePath(relative); }
    QString Bin(const QString& name) const { return Path(QStringLiteral("Bin/") + name); }
    QString Media(const QString& name) const { return Path(QStringLiteral("Media/") + name); }
    QString Work() const { return Path(QStringLiteral("Work")); }
    QString Output(const QString& name) const { return Path(QStringLiteral("Output/") + name); }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

private:
    QTemporaryDir m_dir;
    QString m_root;
};

// size bytes of a pattern that differs with seed, so slices cannot be confused.
inline QByteArray Pattern(qint64 size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u + static_cast<quint32>(seed) * 7919u;
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<char>(x & 0xFF);
    }
    return bytes;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline qint32 Int32At(const QByteArray& bytes, qint64 at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return static_cast<qint32>(quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24));
}

// Adds an item the way the media commands would: the file's own size and kind.
inline TItemRecord& AddItem(TItemList& list, const QString& path, quint8 kind)
{
    TItemRecord& item = list.Add();
    item.Caption = QFileInfo(path).fileName();
    item.FileName = path;
    item.FileExt = ExtractFileExt(path);
    item.Kind = kind;
    item.Offset = OffsetLocalFile;
    item.Size = static_cast<qint32>(QFileInfo(path).size());
    return item;
}

inline TItemRecord& AddWebItem(TItemList& list, const QString& address, quint8 kind)
{
    TItemRecord& item = list.Add();
    item.Caption = address;
    item.FileName = address;
    item.Kind = kind;
    item.Offset = OffsetWebAddress;
    item.Size = 0;
    return item;
}

struct TRunResult {
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// Runs a program and waits for its end.
inline TRunResult RunProgram(const QString& program, const QStringList& args, const QString& workDir = QString())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Toolkit start-up allocations are not this program's leaks.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(program, args);
    TRunResult result;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.ExitCode = process.exitCode();
    result.Out = process.readAllStandardOutput();
    result.Err = process.readAllStandardError();
    return result;
}
