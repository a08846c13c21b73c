/*
 * Reads, edits and writes the user's XScreenSaver settings file as a list of raw lines, so that
 * lines no edit touches keep their exact bytes. Load fills m_lines from the user's file or, when
 * that file is absent, from a settings text that FromDefaults builds out of the system
 * app-defaults; Text joins the lines again and Save writes them. FindResource finds a key's lines
 * with its continuation lines grouped, and ReadPrograms with SplitPrograms turns the programs
 * value into characters tagged with their line and offset, so AddProgram and RemoveProgram change
 * only the lines a program occupies. New program lines are laid out in the settings program's
 * columns by FormatHead, WrapProgram and ProgramLines. Each edit sets m_modified, and failures
 * leave their message in m_error through Fail.
 */
#include "system/TXScreenSaverConfig.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

#include <vector>

namespace {

// Tab stops fall on every multiple of 8; Columns and TabTo both count with it.
constexpr int TabWidth = 8;
// Columns XScreenSaver's settings program lines a program file up to.
constexpr int CommandColumn = 32;
// The "\n\" separator, and the backslash of a wrapped line, is placed from this column;
// WrapProgram breaks a line before text reaches it.
constexpr int SeparatorColumn = 75;
// The backslash ending the "programs:" line goes here, and FormatHead pads to it when a long name
// leaves no room before the command.
constexpr int ContinuationColumn = 77;
// A settings file larger than this is not one.
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

// Returns the column reached after writing text from column start: a newline resets it to 0, a tab
// moves to the next multiple of 8. Example: start 5 with "\tab" goes 5→8→9→10.
int Columns(const QByteArray& text, int start)
{
    int column = start;
    for (const char c : text) {
        if (c == '\n')
            column = 0;
        else if (c == '\t')
            column = (column / TabWidth + 1) * TabWidth;
        else
            ++column;
    }
    return column;
}

// Pads with tabs, then blanks, from column to column `to`.
void TabTo(QByteArray& out, int& column, int to)
{
    // Tabs run up to the last tab stop not past `to`, and blanks make up the rest. Example: column
    // 3 to 20 gives tabs 3→8→16 and four blanks; nothing is added when column is already at or
    // past `to`.
    const int lastTab = to / TabWidth * TabWidth;
    while (column < lastTab) {
        out += '\t';
        column = (column / TabWidth + 1) * TabWidth;
    }
    while (column < to) {
        out += ' ';
        ++column;
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A line without its trailing carriage return.
QByteArray Content(const QByteArray& line)
{
    // Lines from CRLF files keep their '\r', so tests on a line's last characters look past it.
    return line.endsWith('\r') ? line.chopped(1) : line;
}

// True when the line ends in an odd number of backslashes: the value goes on.
bool Continues(const QByteArray& line)
{
    const QByteArray content = Content(line);
    // Backslashes are counted back from the end, because a pair is an escaped backslash. "cmd \"
    // continues, while "cmd \\" does not.
    int n = 0;
    for (int i = content.size() - 1; i >= 0 && content[i] == '\\'; --i)
        ++n;
    return n % 2 == 1;
}

// An empty text also counts as whitespace, and '\r' counts as blank so that CRLF blank lines
// qualify.
bool IsWhitespace(const QByteArray& text)
{
    for (const char c : text)
        if (!IsBlank(c) && c != '\r')
            return false;
    return true;
}

// The resource key a line starts, with app-defaults' leading '*' dropped; empty when the
// line is a comment, blank or no resource.
QByteArray KeyOf(const QByteArray& line)
{
    // After leading blanks and an optional '*', the key is a run of letters, digits, '_' or '-'
    // that must be followed directly by ':'. "*timeout: 0:10:00" gives "timeout"; "! note: x" and
    // "a b: c" give nothing.
    int i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (i < line.size() && line[i] == '*')
        ++i;
    const int start = i;
    while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_' || line[i] == '-'))
        ++i;
    if (i == start || i >= line.size() || line[i] != ':')
        return {};
    return line.mid(start, i - start);
}

// Reads one program: an optional '-' for disabled, an optional "visual:" word, an optional quoted
// name, then the command as the rest. `- GL: "Name" cmd -root` gives Visual "GL", Label "Name" and
// Command "cmd -root"; an empty command gives nullopt.
std::optional<TXScreenSaverConfig::TProgram> ParseProgram(const QByteArray& text)
{
    TXScreenSaverConfig::TProgram program;
    int i = 0;
    const int n = text.size();
    auto skipBlanks = [&] {
        while (i < n && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
    };
    skipBlanks();
    if (i < n && text[i] == '-') {
        program.Enabled = false;
        ++i;
        skipBlanks();
    }
    const int wordStart = i;
    // The first word runs to ':', '"' or whitespace; only a word ending in ':' is a visual,
    // otherwise i rewinds so that "xmatrix -root" stays whole as the command.
    while (i < n && text[i] != ':' && text[i] != '"' && !std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < n && text[i] == ':') {
        program.Visual = QString::fromUtf8(text.mid(wordStart, i - wordStart));
        ++i;
    } else {
        i = wordStart;
    }
    skipBlanks();
    if (i < n && text[i] == '"') {
        ++i;
        const int nameStart = i;
        while (i < n && text[i] != '"') {
            // A backslash skips the next character, so \" stays inside the name; the name keeps
            // the backslash as written. An unclosed quote takes the rest of the text as the name
            // and leaves the command empty.
            if (text[i] == '\\' && i + 1 < n)
                ++i;
            ++i;
        }
        program.Label = QString::fromUtf8(text.mid(nameStart, i - nameStart));
        if (i < n)
            ++i;
    }
    skipBlanks();
    program.Command = QString::fromUtf8(text.mid(i)).trimmed();
    if (program.Command.isEmpty())
        return std::nullopt;
    return program;
}

// The programs value as a stream of characters, each knowing the line and place it came
// from, so that an edit can tell which lines a program occupies.
struct TStreamChar {
    char C;
    // Line is the index of the line the character came from, and Pos its byte offset in that line,
    // so RemoveProgram can delete it in place.
    int Line;
    int Pos;
};

struct TProgramSpan {
    TXScreenSaverConfig::TProgram Program;
    int Start = 0;  // stream index of the first character that is not blank
    int End = 0;    // stream index after the separator (or after the text when there is none)
    // Separated is false only for text at the end of the value that has no "\n" after it.
    bool Separated = false;
    int TextEnd = 0;  // stream index after the last character that is not blank
};

struct TProgramsBlock {
    // First and Last are the resource's first and last line indices, both included.
    int First = -1;
    int Last = -1;
    std::vector<TStreamChar> Stream;
    std::vector<TProgramSpan> Programs;
    int LastSeparatorEnd = -1;  // stream index after the last "\n"
};

// Cuts the stream at each backslash followed by 'n', the separator as the value spells it. Text
// that parses becomes a span; text that does not is dropped, but still uses up its separator.
void SplitPrograms(TProgramsBlock& block)
{
    const auto& s = block.Stream;
    const int n = static_cast<int>(s.size());
    QByteArray text;
    int start = -1;
    auto finish = [&](int end, bool separated) {
        if (start >= 0) {
            // TextEnd leaves out the two separator characters and the blanks before them. Example:
            // stream "  xlock \n" gives Start 2, End 10 and TextEnd 7.
            int textEnd = separated ? end - 2 : end;
            while (textEnd > start && std::isspace(static_cast<unsigned char>(s[textEnd - 1].C)))
                --textEnd;
            if (auto program = ParseProgram(text))
                block.Programs.push_back({*program, start, end, separated, textEnd});
        }
        text.clear();
        start = -1;
    };
    for (int i = 0; i < n; ++i) {
        if (s[i].C == '\\' && i + 1 < n && s[i + 1].C == 'n') {
            finish(i + 2, true);
            block.LastSeparatorEnd = i + 2;
            ++i;
            continue;
        }
        if (start < 0 && !std::isspace(static_cast<unsigned char>(s[i].C)))
            start = i;
        if (start >= 0)
            text += s[i].C;
    }
    // For trailing text without a separator, End and TextEnd both fall after its last character
    // that is not blank.
    if (start >= 0) {
        int end = n;
        while (end > start && std::isspace(static_cast<unsigned char>(s[end - 1].C)))
            --end;
        finish(end, false);
    }
}

// The stream takes lines first..last without their '\r' and their continuation backslash, and
// takes the first line only after its key's colon. Line breaks are not in it, so continued lines
// join directly. A line "  xlock   \n\" adds "  xlock   \n", so the separator survives.
TProgramsBlock ReadPrograms(const QList<QByteArray>& lines, int first, int last)
{
    TProgramsBlock block;
    block.First = first;
    block.Last = last;
    for (int line = first; line <= last; ++line) {
        QByteArray content = Content(lines[line]);
        if (Continues(content))
            content.chop(1);
        int pos = 0;
        if (line == first)
            pos = content.indexOf(':') + 1;
        for (; pos < content.size(); ++pos)
            block.Stream.push_back({content[pos], line, pos});
    }
    SplitPrograms(block);
    return block;
}

// One program's text as the settings program lays it out: the disabled mark, the visual,
// the name ending two columns before the command, the command from column 32.
QByteArray FormatHead(const TXScreenSaverConfig::TProgram& program)
{
    // Example: an enabled program named Xlock with no visual pads to column 23 (two tabs, seven
    // blanks), the quoted name ends at 30, and a blank and a tab bring the command to 32.
    QByteArray out;
    if (!program.Enabled)
        out += '-';
    if (!program.Visual.isEmpty()) {
        // A disabled visual is written "- GL: " and an enabled one "  GL: ", so both reach column
        // 6.
        if (program.Enabled)
            out += ' ';
        out += ' ' + program.Visual.toUtf8() + ": ";
    }
    int column = Columns(out, 0);
    if (!program.Label.isEmpty()) {
        const QByteArray name = program.Label.toUtf8();
        const int width = name.size() + 2;
        // A name too wide to end two columns before 32 follows after one blank. If it then reaches
        // column 32, padding to 77 makes WrapProgram move the command onto a continuation line at
        // column 34.
        if (width + column < CommandColumn)
            TabTo(out, column, CommandColumn - width - 2);
        else
            out += ' ';
        out += '"' + name + '"';
        column = Columns(out, 0);
        if (column >= CommandColumn)
            TabTo(out, column, ContinuationColumn);
        else
            out += ' ';
    }
    column = Columns(out, 0);
    // Adds nothing when the name has already carried the text past column 32.
    TabTo(out, column, CommandColumn);
    out += program.Command.toUtf8();
    return out;
}

// The physical lines of one program, long ones broken at blanks with "\" continuations,
// the last one still open for its separator. Returns the column the last line ends at.
int WrapProgram(const QByteArray& text, QList<QByteArray>& lines)
{
    // Text ending before column 75 stays one line. Otherwise each chunk of leading blanks plus one
    // word is added, and a chunk that would reach column 74 first ends the line at column 75 with
    // "   \".
    QByteArray line;
    int column = 0;
    if (Columns(text, 0) < SeparatorColumn) {
        lines.append(text);
        return Columns(text, 0);
    }
    const int n = text.size();
    int start = 0;
    int end = 0;
    while (start < n) {
        while (end < n && IsBlank(text[end]))
            ++end;
        while (end < n && !IsBlank(text[end]) && text[end] != '\n')
            ++end;
        if (Columns(text.mid(start, end - start), column) >= SeparatorColumn - 1) {
            TabTo(line, column, SeparatorColumn);
            line += "   \\";
            lines.append(line);
            line.clear();
            column = 0;
            // Continuation lines start at column 34, four tabs and two blanks, and drop the
            // chunk's leading blanks.
            TabTo(line, column, CommandColumn + 2);
            while (start < n && IsBlank(text[start]))
                ++start;
        }
        column = Columns(text.mid(start, end - start), column);
        line += text.mid(start, end - start);
        start = end;
    }
    lines.append(line);
    // Returns the column where the last line ends, so ProgramLines can pad it to the separator.
    return column;
}

// The separator is written as " \n\": the escaped n ends the program inside the value and the last
// backslash carries the resource on to the next line.
QList<QByteArray> ProgramLines(const TXScreenSaverConfig::TProgram& program)
{
    QList<QByteArray> lines;
    int column = WrapProgram(FormatHead(program), lines);
    QByteArray& last = lines.last();
    TabTo(last, column, SeparatorColumn);
    last += " \\n\\";
    return lines;
}

// The "programs:" line ends in a continuation at column 77, and the empty line after the last
// program's trailing backslash ends the resource. An empty list gives just these two lines.
QList<QByteArray> BlockLines(const QList<TXScreenSaverConfig::TProgram>& programs)
{
    QList<QByteArray> lines;
    QByteArray head = "programs:";
    int column = head.size();
    TabTo(head, column, ContinuationColumn);
    head += " \\";
    lines.append(head);
    for (const auto& program : programs)
        lines.append(ProgramLines(program));
    lines.append(QByteArray());
    return lines;
}

// A short key with its colon is tabbed to column 16; "timeout:" takes one tab. Keys reaching 16 to
// 19 are padded with blanks to 20; "grabDesktopImages:" gets two.
QByteArray ResourceLine(const QByteArray& key, const QByteArray& value)
{
    QByteArray line = key + ':';
    int column = line.size();
    if (column < 16)
        TabTo(line, column, 16);
    else
        while (column++ < 20)
            line += ' ';
    return line + value;
}

// Rejects control characters, DEL and backslash, since a backslash in a stored value would read as
// an escape, separator or continuation.
bool IsStorableText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'\\')
            return false;
    return true;
}

struct TDefault {
    const char* Key;
    const char* Value;       // used when the defaults file does not name the key
    const char* Alias = "";  // an older name of the key in defaults files
};

// The settings the settings program writes, in its order; an empty key is a blank line.
const TDefault Defaults[] = {
    {"timeout", "0:10:00"},
    {"cycle", "0:10:00"},
    {"lock", "False"},
    {"lockTimeout", "0:00:00"},
    {"passwdTimeout", "0:00:30"},
    {"visualID", "default"},
    {"installColormap", "True"},
    {"verbose", "False"},
    {"splash", "True"},
    {"splashDuration", "0:00:05"},
    {"demoCommand", "xscreensaver-settings"},
    {"nice", "10"},
    {"fade", "True"},
    {"unfade", "True"},
    {"fadeSeconds", "0:00:03"},
    {"ignoreUninstalledPrograms", "False"},
    {"dpmsEnabled", "False"},
    {"dpmsQuickOff", "False", "dpmsQuickoffEnabled"},
    {"dpmsStandby", "2:00:00"},
    {"dpmsSuspend", "2:00:00"},
    {"dpmsOff", "4:00:00"},
    {"grabDesktopImages", "False"},
    {"grabVideoFrames", "False"},
    {"chooseRandomImages", "False"},
    {"imageDirectory", ""},
    {"", ""},
    {"mode", "random"},
    {"selected", "-1"},
    {"", ""},
    {"textMode", "url"},
    {"textLiteral", "XScreenSaver"},
    {"textFile", ""},
    {"textProgram", "fortune"},
    {"textURL", ""},
    {"dialogTheme", "default"},
    {"settingsGeom", "0,0 -1,-1"},
    {"", ""},
    {"programs", ""},
    {"", ""},
    {"pointerHysteresis", "10"},
    {"authWarningSlack", "20"},
    {"", ""},
};

}  // namespace

// $HOME comes first, and QDir::homePath only when it is unset or empty.
QString TXScreenSaverConfig::UserFileName()
{
    QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    if (home.isEmpty())
        home = QDir::homePath();
    return QDir(home).filePath(QStringLiteral(".xscreensaver"));
}

// Returns the first of these paths that is a regular file, or an empty name when there is none.
QString TXScreenSaverConfig::SystemDefaultsFileName()
{
    for (const char* name : {"/etc/X11/app-defaults/XScreenSaver", "/usr/share/X11/app-defaults/XScreenSaver",
                             "/usr/lib/X11/app-defaults/XScreenSaver"}) {
        if (QFileInfo(QString::fromLatin1(name)).isFile())
            return QString::fromLatin1(name);
    }
    return {};
}

// Looks for the xscreensaver program on the executable search path.
bool TXScreenSaverConfig::IsInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xscreensaver")).isEmpty();
}

// Joins the program and its arguments into one line. An empty word, or one with whitespace,
// control characters, quotes or backslashes, gives nullopt. Words made only of letters, digits and
// /._-+=,@% stay bare and others are single-quoted: ("xlock", {"-mode", "a&b"}) gives "xlock -mode
// 'a&b'".
std::optional<QString> TXScreenSaverConfig::CommandLine(const QString& program, const QStringList& args)
{
    QStringList words;
    for (const QString& word : QStringList{program} + args) {
        if (word.isEmpty())
            return std::nullopt;
        bool plain = true;
        for (const QChar c : word) {
            if (c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'\'' || c == u'"' || c == u'\\')
                return std::nullopt;
            if (!(c.isLetterOrNumber() || QStringLiteral("/._-+=,@%").contains(c)))
                plain = false;
        }
        words.append(plain ? word : u'\'' + word + u'\'');
    }
    return words.join(u' ');
}

// Returns false so that callers can write `return Fail(...)`.
bool TXScreenSaverConfig::Fail(const QString& message)
{
    m_error = message;
    return false;
}

// All state is reset before reading, so a failed load leaves no lines from an earlier file.
bool TXScreenSaverConfig::Load(const QString& fileName, const QString& defaultsFileName)
{
    m_fileName = fileName;
    m_defaultsFileName = defaultsFileName.isEmpty() ? SystemDefaultsFileName() : defaultsFileName;
    m_lines.clear();
    m_modified = false;
    m_error.clear();
    QByteArray text;
    const QFileInfo info(fileName);
    m_exists = info.exists();
    if (m_exists) {
        QFile file(fileName);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly))
            return Fail(QStringLiteral("The XScreenSaver settings \"%1\" cannot be read.").arg(fileName));
        if (file.size() > MaxFileBytes)
            return Fail(QStringLiteral("\"%1\" is too large to be XScreenSaver's settings.").arg(fileName));
        text = file.readAll();
    } else {
        const QString& defaults = m_defaultsFileName;
        QFile file(defaults);
        if (defaults.isEmpty() || !file.open(QIODevice::ReadOnly))
            return Fail(QStringLiteral("XScreenSaver's default settings were not found."));
        if (file.size() > MaxFileBytes)
            return Fail(QStringLiteral("\"%1\" is too large to be XScreenSaver's settings.").arg(defaults));
        // A file built from the defaults is marked modified, so Save writes it even when nothing
        // else changes.
        text = FromDefaults(file.readAll());
        m_modified = true;
    }
    if (text.contains('\0'))
        return Fail(QStringLiteral("\"%1\" is not an XScreenSaver settings file.").arg(fileName));
    // Split keeps each '\r'. "a\nb\n" splits to "a", "b" and "", and the empty last part is
    // removed; m_finalNewline lets Text add the newline back.
    m_finalNewline = text.isEmpty() || text.endsWith('\n');
    m_lines = text.split('\n');
    if (text.endsWith('\n'))
        m_lines.removeLast();
    return true;
}

// Undoes Load's split, adding the final newline only when the loaded text had one.
QByteArray TXScreenSaverConfig::Text() const
{
    QByteArray text = m_lines.join('\n');
    if (m_finalNewline && !m_lines.isEmpty())
        text += '\n';
    return text;
}

// A resource's continuation lines are skipped as one group, so a continued line that happens to
// start with "key:" is never read as a key. The first match wins, and Last stops at the final line
// even if that line still continues.
std::optional<TXScreenSaverConfig::TResource> TXScreenSaverConfig::FindResource(const QByteArray& key) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QByteArray found = KeyOf(m_lines[i]);
        int last = i;
        while (Continues(m_lines[last]) && last + 1 < m_lines.size())
            ++last;
        if (!found.isEmpty() && found == key)
            return TResource{i, last};
        i = last;
    }
    return std::nullopt;
}

// Only the first line's text after the colon is returned, trimmed; the result is empty when the
// key is missing.
QByteArray TXScreenSaverConfig::Value(const QByteArray& key) const
{
    const auto resource = FindResource(key);
    if (!resource)
        return {};
    const QByteArray line = Content(m_lines[resource->First]);
    return line.mid(line.indexOf(':') + 1).trimmed();
}

// The key and the blanks after its colon are kept and the value after them is replaced; any
// continuation lines are dropped, and '\r' is kept. A one-line resource that would not change
// returns without marking the settings modified.
void TXScreenSaverConfig::SetValue(const QByteArray& key, const QByteArray& value)
{
    if (const auto resource = FindResource(key)) {
        QByteArray& line = m_lines[resource->First];
        const bool cr = line.endsWith('\r');
        int pos = line.indexOf(':') + 1;
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        QByteArray changed = line.left(pos) + value + (cr ? "\r" : "");
        if (changed == line && resource->Last == resource->First)
            return;
        // With no blank after the colon, the line is laid out again through ResourceLine.
        if (pos == line.indexOf(':') + 1)
            changed = ResourceLine(key, value) + (cr ? "\r" : "");
        line = changed;
        m_lines.remove(resource->First + 1, resource->Last - resource->First);
    } else {
        m_lines.append(ResourceLine(key, value));
    }
    m_modified = true;
}

QString TXScreenSaverConfig::Mode() const
{
    return QString::fromUtf8(Value("mode"));
}

// Gives -1 when the key is missing or its value is not an integer.
int TXScreenSaverConfig::Selected() const
{
    bool ok = false;
    const int selected = Value("selected").toInt(&ok);
    return ok ? selected : -1;
}

// Programs come in list order; these indices are the ones Selected, Select and IndexOf use.
QList<TXScreenSaverConfig::TProgram> TXScreenSaverConfig::Programs() const
{
    QList<TProgram> programs;
    if (const auto resource = FindResource("programs")) {
        const TProgramsBlock block = ReadPrograms(m_lines, resource->First, resource->Last);
        for (const auto& span : block.Programs)
            programs.append(span.Program);
    }
    return programs;
}

// Compares with whitespace collapsed, so "xlock  -root" matches "xlock -root"; the first match
// wins.
int TXScreenSaverConfig::IndexOf(const QString& command) const
{
    const QList<TProgram> programs = Programs();
    for (int i = 0; i < programs.size(); ++i)
        if (programs[i].Command.simplified() == command.simplified())
            return i;
    return -1;
}

// Returns the program's index: an existing one for a command already listed, which is left
// unchanged, or -1 with m_error set when the text cannot be stored.
int TXScreenSaverConfig::AddProgram(const QString& command, const QString& label)
{
    m_error.clear();
    TProgram program;
    program.Command = command.trimmed();
    program.Label = label.trimmed();
    if (program.Command.isEmpty() || !IsStorableText(program.Command)) {
        Fail(QStringLiteral("The command \"%1\" cannot be stored in XScreenSaver's settings.").arg(command));
        return -1;
    }
    // The first word must not read as a visual ("GL:") or a disabled mark.
    const QString first = program.Command.section(u' ', 0, 0);
    if (first.startsWith(u'-') || first.contains(u':') || first.contains(u'"')) {
        Fail(QStringLiteral("The command \"%1\" cannot be stored in XScreenSaver's settings.").arg(command));
        return -1;
    }
    if (!IsStorableText(program.Label) || program.Label.contains(u'"')) {
        Fail(QStringLiteral("The name \"%1\" cannot be stored in XScreenSaver's settings.").arg(label));
        return -1;
    }
    if (const int existing = IndexOf(program.Command); existing >= 0)
        return existing;

    // Blanks between commands do not count as new, since IndexOf collapses them.
    const auto resource = FindResource("programs");
    if (!resource) {
        // Without a list of its own the user sees the system's list: keep it and add to it.
        QList<TProgram> programs;
        QFile defaults(m_defaultsFileName);
        if (defaults.open(QIODevice::ReadOnly) && defaults.size() <= MaxFileBytes) {
            TXScreenSaverConfig system;
            // Only m_lines of a local object is filled, so that its Programs can read the
            // defaults' list.
            system.m_lines = FromDefaults(defaults.readAll()).split('\n');
            programs = system.Programs();
        }
        programs.append(program);
        // A blank line goes before the new block unless the file already ends with one.
        if (!m_lines.isEmpty() && !IsWhitespace(m_lines.last()))
            m_lines.append(QByteArray());
        m_lines.append(BlockLines(programs));
        m_modified = true;
        return IndexOf(program.Command);
    }

    const TProgramsBlock block = ReadPrograms(m_lines, resource->First, resource->Last);
    const auto& s = block.Stream;
    // The tail is the stream after the last separator, or all of it when there is none; tailBlank
    // means only whitespace follows, so the list ended cleanly.
    const int tailStart = std::max(block.LastSeparatorEnd, 0);
    bool tailBlank = true;
    for (int i = tailStart; i < static_cast<int>(s.size()); ++i)
        if (!std::isspace(static_cast<unsigned char>(s[i].C)))
            tailBlank = false;

    int insertAt = -1;
    if (tailBlank) {
        // When the last separator's line, or the key's line for an empty list, continues, the new
        // program's lines go right after it and their own "\n\" carries on into whatever came
        // next.
        const int line = block.LastSeparatorEnd > 0 ? s[block.LastSeparatorEnd - 1].Line : block.First;
        if (Continues(m_lines[line])) {
            insertAt = line + 1;
        } else if (block.LastSeparatorEnd > 0) {
            // The list ends on the separator's line: it goes on into the new program, and a
            // blank line ends the list after it.
            QByteArray& last = m_lines[line];
            // The backslash goes before a trailing '\r'. The program's lines are then inserted
            // above the empty line, which is left ending the list.
            last.insert(last.endsWith('\r') ? last.size() - 1 : last.size(), '\\');
            m_lines.insert(line + 1, QByteArray());
            insertAt = line + 1;
        }
    } else {
        // The list ends with text without separator (a program or not): go in before it.
        int first = tailStart;
        while (std::isspace(static_cast<unsigned char>(s[first].C)))
            ++first;
        const int line = s[first].Line;
        bool alone = line > block.First && Continues(m_lines[line - 1]);
        for (int i = first - 1; alone && i >= 0 && s[i].Line == line; --i)
            if (!std::isspace(static_cast<unsigned char>(s[i].C)))
                alone = false;
        if (alone)
            insertAt = line;
    }
    if (insertAt >= 0) {
        const QList<QByteArray> lines = ProgramLines(program);
        for (int i = 0; i < lines.size(); ++i)
            m_lines.insert(insertAt + i, lines[i]);
    } else {
        // No place to slip the lines in: the list is written again, each program with its
        // own characters on one line.
        QList<QByteArray> lines = BlockLines({program});
        for (auto span = block.Programs.rbegin(); span != block.Programs.rend(); ++span) {
            QByteArray raw;
            for (int i = span->Start; i < span->TextEnd; ++i)
                raw += s[i].C;
            lines.insert(1, raw + " \\n\\");
        }
        m_lines.remove(block.First, block.Last - block.First + 1);
        for (int i = 0; i < lines.size(); ++i)
            m_lines.insert(block.First + i, lines[i]);
    }
    m_modified = true;
    // The index is looked up again, since a program inserted before trailing text is not last.
    return IndexOf(program.Command);
}

// Every matching program is removed, duplicates included. The block is read again on each pass
// because earlier removals shift lines and offsets.
bool TXScreenSaverConfig::RemoveProgram(const QString& command)
{
    m_error.clear();
    bool removed = false;
    for (int index = IndexOf(command); index >= 0; index = IndexOf(command)) {
        const auto resource = FindResource("programs");
        const TProgramsBlock block = ReadPrograms(m_lines, resource->First, resource->Last);
        const TProgramSpan& span = block.Programs[index];
        const auto& s = block.Stream;
        const int firstLine = s[span.Start].Line;
        // End - 1 is the separator's last character, or the program's last text character when it
        // has no separator.
        const int lastLine = s[span.End - 1].Line;

        // Take the program's characters out of the lines it occupies.
        QList<QByteArray> changed;
        // Characters are removed from the end backwards, so the Pos of those before them stays
        // valid.
        for (int line = firstLine; line <= lastLine; ++line) {
            QByteArray text = m_lines[line];
            for (int i = span.End - 1; i >= span.Start; --i)
                if (s[i].Line == line)
                    text.remove(s[i].Pos, 1);
            changed.append(text);
        }
        // The key's line and any line with text left are kept. A line emptied but still continuing
        // is dropped, while an emptied line that ended the resource stays, as an empty or "\r"
        // line, only when the kept line before it continues into it.
        QList<QByteArray> kept;
        for (int line = firstLine; line <= lastLine; ++line) {
            QByteArray text = changed[line - firstLine];
            QByteArray rest = Content(text);
            const bool continues = Continues(rest);
            if (continues)
                rest.chop(1);
            if (line == block.First || !IsWhitespace(rest)) {
                kept.append(text);
            } else if (!continues) {
                // The line that ended the list: keep it ending the list if the one before
                // goes on into it.
                const bool previousContinues =
                    kept.isEmpty() ? (line > 0 && Continues(m_lines[firstLine - 1])) : Continues(kept.last());
                if (previousContinues)
                    kept.append(text.endsWith('\r') ? QByteArray("\r") : QByteArray());
            }
        }
        m_lines.remove(firstLine, lastLine - firstLine + 1);
        for (int i = 0; i < kept.size(); ++i)
            m_lines.insert(firstLine + i, kept[i]);

        // A removed selection falls back to -1, and mode "one" to "random"; a selection after the
        // removed one moves down. Example: selected 5 with program 2 removed becomes 4.
        const int selected = Selected();
        if (FindResource("selected")) {
            if (selected == index) {
                SetValue("selected", "-1");
                if (Mode() == QLatin1String("one"))
                    SetValue("mode", "random");
            } else if (selected > index) {
                SetValue("selected", QByteArray::number(selected - 1));
            }
        }
        removed = true;
        m_modified = true;
    }
    if (!removed)
        m_error = QStringLiteral("\"%1\" is not among XScreenSaver's programs.").arg(command);
    return removed;
}

// The index is checked against the current list before mode "one" and the selection are written.
bool TXScreenSaverConfig::Select(int index)
{
    m_error.clear();
    if (index < 0 || index >= Programs().size())
        return Fail(QStringLiteral("There is no XScreenSaver program number %1.").arg(index));
    SetValue("mode", "one");
    SetValue("selected", QByteArray::number(index));
    return true;
}

// An existing file that is unchanged is left alone. QSaveFile writes to a temporary file and
// replaces the target only on commit, so a failed write leaves the old file in place.
bool TXScreenSaverConfig::Save()
{
    m_error.clear();
    if (m_fileName.isEmpty())
        return Fail(QStringLiteral("No XScreenSaver settings were loaded."));
    if (m_exists && !m_modified)
        return true;
    QSaveFile file(m_fileName);
    const QByteArray text = Text();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return Fail(QStringLiteral("The XScreenSaver settings \"%1\" cannot be written: %2")
                        .arg(m_fileName, file.errorString()));
    m_exists = true;
    m_modified = false;
    return true;
}

// The last line ends with the " \n\" separator, ready to be followed by another program's lines.
QByteArray TXScreenSaverConfig::FormatProgram(const TProgram& program)
{
    return ProgramLines(program).join('\n');
}

// Builds a full settings text in the order of the Defaults table. The first occurrence of each key
// in the defaults file wins; keys it lacks take their alias's value or the table's, and its other
// resources are not carried over.
QByteArray TXScreenSaverConfig::FromDefaults(const QByteArray& defaults)
{
    // The resources of the defaults file, continuation lines joined.
    QList<QByteArray> lines = defaults.split('\n');
    QHash<QByteArray, QByteArray> values;
    QHash<QByteArray, std::pair<int, int>> places;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray key = KeyOf(lines[i]);
        int last = i;
        while (Continues(lines[last]) && last + 1 < lines.size())
            ++last;
        const QByteArray trimmed = lines[i].trimmed();
        if (!key.isEmpty() && !trimmed.startsWith('!') && !trimmed.startsWith('#') && !values.contains(key)) {
            QByteArray value;
            for (int j = i; j <= last; ++j) {
                QByteArray part = Content(lines[j]);
                if (Continues(part))
                    part.chop(1);
                // The first line contributes only what follows its key's colon; later lines add
                // their text directly after it.
                value += j == i ? part.mid(part.indexOf(':') + 1) : part;
            }
            values.insert(key, value.trimmed());
            places.insert(key, {i, last});
        }
        i = last;
    }

    QByteArray text = "# XScreenSaver Preferences File\n";
    // The date is formatted in the C locale, so the header reads the same under any user locale.
    text += "# Made from the system defaults by Tavolin on " +
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd MMM d HH:mm:ss yyyy")).toUtf8() + ".\n";
    text += "# https://www.jwz.org/xscreensaver/\n\n";
    for (const TDefault& entry : Defaults) {
        const QByteArray key = entry.Key;
        if (key.isEmpty()) {
            text += '\n';
        } else if (key == "programs") {
            QList<TProgram> programs;
            if (places.contains(key)) {
                const auto [first, last] = places.value(key);
                const TProgramsBlock block = ReadPrograms(lines, first, last);
                for (const auto& span : block.Programs)
                    programs.append(span.Program);
            }
            // The programs are laid out afresh with BlockLines, not copied from the defaults
            // file's lines.
            text += BlockLines(programs).join('\n') + '\n';
        } else {
            QByteArray value = entry.Value;
            if (values.contains(key))
                value = values.value(key);
            else if (*entry.Alias && values.contains(entry.Alias))
                value = values.value(entry.Alias);
            text += ResourceLine(key, value) + '\n';
        }
    }
    return text;
}
