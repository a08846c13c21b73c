/*
 * Test fixture that starts the main window on a fresh temporary app folder and replaces every
 * dialog with hooks. The hooks record what was asked and answer from queues that the test fills.
 * SetUp clears the stored settings, writes default.dfp and installs the hooks. Start then builds
 * the form, and TearDown destroys the form before it resets the hooks. Helpers write projects and
 * item files into the folder and read saved projects back.
 */
#pragma once
// A main window started on a temporary app folder, with every dialog answered by the test.

#include "editor/TDialogHooks.h"
#include "editor/TFormMain.h"
#include "model/TFileList.h"
#include "model/TScreenSaverFile.h"
#include "system/UnitGlobe.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <ostream>

// Lets GoogleTest print QString values in failure messages as quoted text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

class EditorTest : public ::testing::Test {
protected:
    struct Message {
        QString Text;
        quint32 Flags;
    };

    void SetUp() override
    {
        ASSERT_TRUE(appDir.isValid());
        auto settings = OpenRegistryKey();
        settings->clear();
        settings->setValue(QStringLiteral("ShowTips"), 0);
        settings->sync();
        WriteDefaultProject();

        DialogHooks().MessageBox = [this](const QString& text, quint32 flags) {
            messages.push_back({text, flags});
            // With no queued answer, a box whose button type (the low four bits of the flags) is
            // MB_OK gets IDOK and any other box gets IDCANCEL; MB_YESNOCANCEL | MB_ICONQUESTION
            // has type 3, so it is cancelled.
            if (answers.empty())
                return (flags & 0x0F) == MB_OK ? int(IDOK) : int(IDCANCEL);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        };
        DialogHooks().OpenFileName = [this](const QString&, const QString& folder, const QString& filter) {
            openFolders.push_back(folder);
            filters.push_back(filter);
            // An empty queue yields an empty name, which the tests treat as a cancelled dialog.
            return Pop(openAnswers);
        };
        DialogHooks().SaveFileName = [this](const QString&, const QString& proposed, const QString& filter) {
            saveProposals.push_back(proposed);
            filters.push_back(filter);
            return Pop(saveAnswers);
        };
        DialogHooks().ErrorBox = [this](const QString& text) { errors.push_back(text); };
        DialogHooks().OpenUrl = [this](const QString& address) {
            openedUrls.push_back(address);
            return true;
        };
    }

    void TearDown() override
    {
        // The form goes first, while the hooks still record into this fixture; resetting the hooks
        // afterwards leaves no lambda pointing at a fixture that no longer exists.
        form.reset();
        DialogHooks() = TDialogHooks{};
    }

    QString AppFile(const QString& name) const { return appDir.filePath(name); }

    void WriteDefaultProject()
    {
        const QString target = AppFile(QStringLiteral("default.dfp"));
        const QString built = QStringLiteral(TAVOLIN_APP_DIR "/default.dfp");
        if (QFile::exists(built)) {
            ASSERT_TRUE(QFile::copy(built, target));
            // The copy may keep the source's permissions; owner read and write let tests overwrite
            // it, as Save as Default does.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
            return;
        }
        TScreenSaverFile defaults;
        defaults.Title = QStringLiteral("Untitled");
        ASSERT_TRUE(defaults.SaveAs(target));
    }

    TFormMain& Start(const QStringList& arguments = {})
    {
        form = std::make_unique<TFormMain>();
        // The app folder path is passed with a trailing slash.
        form->FormCreate(appDir.path() + QLatin1Char('/'), arguments);
        return *form;
    }

    // A project file in the temporary folder with the given media sizes and title.
    QString WriteProject(const QString& name, const QString& title, const std::vector<TItemRecord>& media = {},
                         const std::vector<TItemRecord>& music = {})
    {
        TScreenSaverFile project;
        project.Title = title;
        for (const TItemRecord& item : media)
            project.MediaList().Add() = item;
        for (const TItemRecord& item : music)
            project.MusicList().Add() = item;
        const QString path = AppFile(name);
        EXPECT_TRUE(project.SaveAs(path));
        return path;
    }

    // A record of a local file that exists (projects drop local items whose file is gone)
    // or of a web address.
    TItemRecord Item(quint8 kind, qint32 size, qint32 offset = OffsetLocalFile)
    {
        TItemRecord item;
        item.Caption = QStringLiteral("item");
        if (offset == OffsetWebAddress) {
            item.FileName = QStringLiteral("http://example.com/a");
        } else {
            // Each local item gets its own new, empty file: item1.bin, item2.bin and so on.
            item.FileName = AppFile(QStringLiteral("item%1.bin").arg(++itemFiles));
            QFile file(item.FileName);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        item.Kind = kind;
        item.Size = size;
        item.Offset = offset;
        return item;
    }

    static std::unique_ptr<TScreenSaverFile> ReadProject(const QString& path)
    {
        auto project = std::make_unique<TScreenSaverFile>();
        project->LoadFromFile(path);
        return project;
    }

    static QString Pop(std::deque<QString>& queue)
    {
        if (queue.empty())
            return {};
        QString value = queue.front();
        queue.pop_front();
        return value;
    }

    QTemporaryDir appDir;
    int itemFiles = 0;
    std::unique_ptr<TFormMain> form;
    std::vector<Message> messages;
    // Answers for message boxes, taken from the front; the lists below collect every call the
    // hooks saw, in order.
    std::deque<int> answers;
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    QStringList openFolders;
    QStringList saveProposals;
    QStringList filters;
    QStringList errors;
    QStringList openedUrls;
};
