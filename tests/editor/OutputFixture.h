#pragma once
// The editor fixture with an app folder ready for building: stubs in Bin/ (scripts that
// record how they were run, or the real installer program), a project with media, and a
// way to act on a modal window while it is up.

#include "EditorFixture.h"

#include "editor/TPagePublisher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>

// Sets an environment variable for the life of the guard.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value)
        : m_name(name)
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvGuard() { qputenv(m_name, m_old); }

private:
    const char* m_name;
    QByteArray m_old;
};

class OutputTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(QDir(appDir.path()).mkpath(QStringLiteral("Bin")));
        ASSERT_TRUE(QDir(appDir.path()).mkpath(QStringLiteral("record")));
        WriteBinFile(QStringLiteral("flash.ocx"), "module placeholder");
        // The screen saver folder belongs to this program's own data folder: start empty.
        QDir(GetSystemFolder()).removeRecursively();
    }

    void TearDown() override
    {
        if (m_modalTimer)
            m_modalTimer->stop();
        EditorTest::TearDown();
    }

    QString BinFile(const QString& name) const { return AppFile(QStringLiteral("Bin/") + name); }
    QString RecordFile(const QString& name) const { return AppFile(QStringLiteral("record/") + name); }

    void WriteBinFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(BinFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A stub that is a shell script; whatever follows its "exit" line is never read, so the
    // builders may append to it.
    void WriteScriptStub(const QString& name, const QString& body)
    {
        const QByteArray script = "#!/bin/sh\n" + body.toUtf8() + "\nexit 0\n";
        WriteBinFile(name, script);
        QFile::setPermissions(BinFile(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The installer program of the build.
    void CopyRealInstaller()
    {
        const QString built = QStringLiteral(TAVOLIN_APP_DIR "/Bin/Install.bin");
        ASSERT_TRUE(QFile::exists(built)) << "build tavolin-setup first";
        QFile::remove(BinFile(QStringLiteral("Install.bin")));
        ASSERT_TRUE(QFile::copy(built, BinFile(QStringLiteral("Install.bin"))));
    }

    // A media file with some bytes, for items that are packed.
    TItemRecord Movie(const QByteArray& bytes = QByteArray(300, 'm'))
    {
        TItemRecord item = Item(3, bytes.size());
        QFile file(item.FileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return item;
    }

    // The window on a project with these lists, titled title.
    TFormMain& StartWith(const QString& title, const std::vector<TItemRecord>& media,
                         const std::vector<TItemRecord>& music = {})
    {
        const QString project = WriteProject(QStringLiteral("work.ssp"), title, media, music);
        TFormMain& window = Start({project});
        window.PagePublisher->EditTitle->setText(title);
        return window;
    }

    // Runs act once a modal window of type W is up (checked every few milliseconds while
    // the command's own loop runs).
    template <class W> void WhenModal(std::function<void(W&)> act)
    {
        m_modalTimer = std::make_unique<QTimer>();
        m_modalTimer->setInterval(2);
        QObject::connect(m_modalTimer.get(), &QTimer::timeout, [this, act] {
            auto* window = dynamic_cast<W*>(QApplication::activeModalWidget());
            if (window == nullptr)
                return;
            m_modalTimer->stop();
            act(*window);
        });
        m_modalTimer->start();
    }

    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const Message& m : messages)
            texts << m.Text;
        return texts;
    }

    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    std::unique_ptr<QTimer> m_modalTimer;
};
