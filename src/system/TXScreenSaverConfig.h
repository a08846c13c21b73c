#pragma once
// The user's XScreenSaver settings file (~/.xscreensaver): its list of display programs and
// the chosen one. Edits change only the lines they concern; every other line of the file is
// written back byte for byte. When the user has no such file yet, it is made from the
// system's defaults in the form XScreenSaver's settings program writes it.
//
// A program is stored as the command line /bin/sh runs. XScreenSaver's settings program
// wraps long lines at blanks and fills the break with tabs, so a command must not hold a
// blank inside a word: CommandLine() builds one and refuses such words.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TXScreenSaverConfig {
public:
    struct TProgram {
        bool Enabled = true;
        QString Visual;  // e.g. "GL"; empty for the default visual
        QString Label;   // the name shown in the list; empty when taken from the command
        QString Command;
        bool operator==(const TProgram&) const = default;
    };

    // $HOME/.xscreensaver.
    static QString UserFileName();
    // The first system defaults file found (XScreenSaver's app-defaults); empty when none.
    static QString SystemDefaultsFileName();
    // True when XScreenSaver's daemon is on the PATH.
    static bool IsInstalled();

    // A command line of program and arguments for /bin/sh, each word quoted when it holds
    // characters the shell would read; nullopt when a word holds a blank, a quote, a
    // backslash or a control character (such a word cannot be stored safely).
    static std::optional<QString> CommandLine(const QString& program, const QStringList& args);

    // Reads fileName; when it does not exist, builds the text from defaultsFileName (the
    // system defaults when empty). False with ErrorString() when neither can be read. A
    // file without a list of programs gets the defaults' list when a program is added.
    bool Load(const QString& fileName = UserFileName(), const QString& defaultsFileName = QString());

    QList<TProgram> Programs() const;
    // Index of the program with this command (blanks between words not counted); -1 if none.
    int IndexOf(const QString& command) const;
    // Adds a program at the end of the list and returns its index; a command already in the
    // list is not added twice (its index is returned). -1 with ErrorString() when the
    // command or label cannot be stored.
    int AddProgram(const QString& command, const QString& label);
    // Removes every program with this command. When the chosen program goes, the mode falls
    // back to "random"; a choice after it keeps pointing at the same program. False when the
    // command was not in the list.
    bool RemoveProgram(const QString& command);
    // Makes the program at index the only one shown (mode "one").
    bool Select(int index);
    QString Mode() const;
    int Selected() const;  // -1 when not set

    // Writes the text to the file it was loaded from, atomically. Nothing is written when
    // the file exists and nothing changed.
    bool Save();

    QByteArray Text() const;
    bool IsModified() const { return m_modified; }
    QString ErrorString() const { return m_error; }

    // One program's lines as XScreenSaver's settings program writes them, ending with the
    // "\n\" that separates it from the next (exposed for tests).
    static QByteArray FormatProgram(const TProgram& program);
    // A whole file in that program's form from the text of an app-defaults file.
    static QByteArray FromDefaults(const QByteArray& defaults);

private:
    struct TResource {
        int First = -1;  // line of "key:"
        int Last = -1;   // last continuation line
    };
    std::optional<TResource> FindResource(const QByteArray& key) const;
    QByteArray Value(const QByteArray& key) const;
    void SetValue(const QByteArray& key, const QByteArray& value);
    bool Fail(const QString& message);

    QString m_fileName;
    QString m_defaultsFileName;
    QList<QByteArray> m_lines;
    bool m_finalNewline = true;
    bool m_exists = false;
    bool m_modified = false;
    QString m_error;
};
