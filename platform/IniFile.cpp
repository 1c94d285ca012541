#include "IniFile.h"

#include "Numbers.h"

#include "Application.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const QByteArray Bom("\xEF\xBB\xBF");

bool isBlank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The same blanks as in the file, so a name trimmed here matches the name read back.
QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin].unicode()))
        ++begin;
    while (end > begin && isBlank(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

// QString::fromUtf8() drops a leading U+FEFF as a byte-order mark; inside the file
// only its very first bytes can be one, so names and values keep theirs.
QString decodeUtf8(QByteArrayView raw)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    return decoder(raw);
}

bool sameName(QByteArrayView raw, const QString &name)
{
    return decodeUtf8(raw).compare(name, Qt::CaseInsensitive) == 0;
}

// One line: its content is [start, end), its line end [end, next).
struct Line {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

enum class LineKind { Other, Header, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QByteArrayView name;
    qsizetype valueStart = 0; // first non-blank byte after '=', an offset into the file
};

ParsedLine parseLine(const QByteArray &data, const Line &line)
{
    const QByteArrayView content(data.constData() + line.start, line.end - line.start);
    ParsedLine parsed;
    qsizetype i = 0;
    while (i < content.size() && isBlank(content[i]))
        ++i;
    if (i == content.size() || content[i] == ';' || content[i] == '#')
        return parsed;
    if (content[i] == '[') {
        qsizetype close = content.indexOf(']', i + 1);
        if (close < 0)
            close = content.size();
        parsed.kind = LineKind::Header;
        parsed.name = trimmed(content.sliced(i + 1, close - i - 1));
        return parsed;
    }
    const qsizetype equals = content.indexOf('=');
    if (equals < 0)
        return parsed;
    qsizetype value = equals + 1;
    while (value < content.size() && isBlank(content[value]))
        ++value;
    parsed.kind = LineKind::Key;
    parsed.name = trimmed(content.first(equals));
    parsed.valueStart = line.start + value;
    return parsed;
}

qsizetype bodyStart(const QByteArray &data)
{
    return data.startsWith(Bom) ? Bom.size() : 0;
}

// Where a section and a key sit in the file. One pass, stopping at the key.
struct Location {
    bool sectionFound = false;
    Line header;
    bool keyFound = false;
    Line keyLine;
    qsizetype valueStart = 0;
    bool hasKeyLine = false;
    Line lastKeyLine;
};

Location locate(const QByteArray &data, const QString &section, const QString &key)
{
    Location where;
    qsizetype pos = bodyStart(data);
    const qsizetype size = data.size();
    while (pos < size) {
        Line line;
        line.start = pos;
        const qsizetype newline = data.indexOf('\n', pos);
        if (newline < 0) {
            line.end = line.next = size;
        } else {
            line.next = newline + 1;
            line.end = (newline > pos && data[newline - 1] == '\r') ? newline - 1 : newline;
        }
        pos = line.next;

        const ParsedLine parsed = parseLine(data, line);
        if (parsed.kind == LineKind::Header) {
            if (where.sectionFound)
                break; // the first section of the name has ended
            if (sameName(parsed.name, section)) {
                where.sectionFound = true;
                where.header = line;
            }
        } else if (parsed.kind == LineKind::Key && where.sectionFound) {
            where.hasKeyLine = true;
            where.lastKeyLine = line;
            if (sameName(parsed.name, key)) {
                where.keyFound = true;
                where.keyLine = line;
                where.valueStart = parsed.valueStart;
                break;
            }
        }
    }
    return where;
}

QByteArray lineEndStyle(const QByteArray &data)
{
    const qsizetype start = bodyStart(data);
    const qsizetype newline = data.indexOf('\n', start);
    if (newline > start && data[newline - 1] == '\r')
        return QByteArrayLiteral("\r\n");
    return QByteArrayLiteral("\n");
}

// The file's content with the key set; every byte outside the changed line is kept.
QByteArray withValue(const QByteArray &data, const QString &section, const QString &key,
                     const QString &value)
{
    const Location where = locate(data, section, key);
    const QByteArray eol = lineEndStyle(data);
    const QByteArray keyLine = key.toUtf8() + '=' + value.toUtf8();
    QByteArray out;
    out.reserve(data.size() + keyLine.size() + section.size() * 3 + 16);

    if (where.keyFound) {
        out.append(QByteArrayView(data).first(where.valueStart));
        out.append(value.toUtf8());
        out.append(QByteArrayView(data).sliced(where.keyLine.end));
    } else if (where.sectionFound) {
        const Line &after = where.hasKeyLine ? where.lastKeyLine : where.header;
        out.append(QByteArrayView(data).first(after.next));
        if (after.next == after.end)
            out.append(eol);
        out.append(keyLine);
        out.append(eol);
        out.append(QByteArrayView(data).sliced(after.next));
    } else {
        out.append(data);
        if (data.size() > bodyStart(data) && !data.endsWith('\n'))
            out.append(eol);
        out.append('[' + section.toUtf8() + ']');
        out.append(eol);
        out.append(keyLine);
        out.append(eol);
    }
    return out;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Names that would not read back as themselves are refused.
bool validNames(const QString &section, const QString &key)
{
    if (section.isEmpty() || key.isEmpty() || hasLineBreak(section) || hasLineBreak(key))
        return false;
    if (section.contains(QLatin1Char(']')) || key.contains(QLatin1Char('=')))
        return false;
    const QChar first = key.front();
    return first != QLatin1Char('[') && first != QLatin1Char(';') && first != QLatin1Char('#');
}

enum class ReadResult { Ok, Missing, Unusable };

// Reads a regular file of at most MaxIniFileSize bytes. Opening without blocking keeps a
// pipe at the path from hanging us before fstat() tells what it is.
ReadResult readFile(const QByteArray &path, QByteArray &data, struct stat &info)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Unusable;
    ReadResult result = ReadResult::Unusable;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= MaxIniFileSize) {
        // The size may change under us; read to the end, but never past the limit.
        data.resize(qsizetype(info.st_size) + 1);
        qsizetype got = 0;
        result = ReadResult::Ok;
        for (;;) {
            if (got == data.size()) {
                if (data.size() > MaxIniFileSize) {
                    result = ReadResult::Unusable;
                    break;
                }
                data.resize(std::min<qsizetype>(data.size() * 2, MaxIniFileSize + 1));
            }
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                result = ReadResult::Unusable;
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        data.truncate(got);
    }
    ::close(fd);
    if (result != ReadResult::Ok)
        data.clear();
    return result;
}

QByteArray directoryOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.first(slash);
}

// Follows symbolic links to the file a write has to replace, so that the link stays a
// link. Relative targets are joined to the link's folder without cleaning "..", which
// the kernel resolves correctly also through linked folders. Empty on a loop.
QByteArray resolveLinks(QByteArray path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        char target[PATH_MAX + 1];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        if (n <= 0 || n > PATH_MAX)
            return {};
        const QByteArray link(target, n);
        if (link.startsWith('/'))
            path = link;
        else
            path = path.first(path.lastIndexOf('/') + 1) + link;
    }
    return {};
}

// Root passes every access check; it is held to the owner's write bit instead, so a
// read-only file stays refused whoever runs the program.
bool writableByUser(const QByteArray &path, const struct stat &info)
{
    if (::access(path.constData(), W_OK) != 0)
        return false;
    return ::geteuid() != 0 || (info.st_mode & S_IWUSR) != 0;
}

// umask() can only be read by setting it; the program has one thread, so the brief swap
// is safe.
mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool writeAll(int fd, const QByteArray &content)
{
    const char *p = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Temporary files are named ".<file>.<6 letters or digits>.tmp" beside the file. The
// writer holds an exclusive flock() on its temporary file from before it has a name
// until it has been renamed over the file, so one that can be locked is left over from a
// killed writer and may go; one that cannot belongs to a copy still writing.
constexpr int TempLetters = 6;
const QByteArray TempSuffix(".tmp");

QByteArray tempPrefix(const QByteArray &base)
{
    return '.' + base + '.';
}

bool isTempName(QByteArrayView name, const QByteArray &base)
{
    const QByteArray prefix = tempPrefix(base);
    if (name.size() != prefix.size() + TempLetters + TempSuffix.size() ||
        !name.startsWith(prefix) || !name.endsWith(TempSuffix))
        return false;
    for (const char c : name.sliced(prefix.size(), TempLetters))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

QByteArray randomLetters()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray letters(TempLetters, Qt::Uninitialized);
    for (char &c : letters)
        c = alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))];
    return letters;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary files of writers that were killed. Only our own names, only
// regular files, and only those whose lock we get; the name is checked to still be the
// locked file, so a name that has just been renamed over the settings file is not hit.
void removeStaleTempFiles(const QByteArray &dir, const QByteArray &base)
{
    DIR *folder = ::opendir(dir.constData());
    if (!folder)
        return;
    const int dirFd = ::dirfd(folder);
    while (const struct dirent *entry = ::readdir(folder)) {
        if (!isTempName(entry->d_name, base))
            continue;
        const int fd = ::openat(dirFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened, named;
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(opened, named))
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(folder);
}

// A locked temporary file beside the target. Unnamed (O_TMPFILE) where the file system
// allows, so a process killed while writing leaves nothing behind; it gets a name only
// once its content is on disk, and keeps its lock until it has been renamed. Whatever is
// still open or named at destruction is cleaned away.
class TempFile
{
public:
    TempFile(const QByteArray &dir, const QByteArray &base) : m_dir(dir), m_base(base) {}
    ~TempFile()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    bool openUnnamed()
    {
        m_fd = ::open(m_dir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        return m_fd >= 0 && ::flock(m_fd, LOCK_EX) == 0;
    }
    // A named file exists a moment before its lock: a cleaner may take it in between.
    // Once locked, a file that lost its name is dropped and another one made.
    bool openNamed()
    {
        for (int attempt = 0; attempt < 16; ++attempt) {
            QByteArray name = prefix() + QByteArray(TempLetters, 'X') + TempSuffix;
            const int fd = ::mkostemps(name.data(), int(TempSuffix.size()), O_CLOEXEC);
            if (fd < 0)
                return false;
            struct stat opened, named;
            if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &opened) == 0 &&
                ::lstat(name.constData(), &named) == 0 && sameFile(opened, named)) {
                m_fd = fd;
                m_name = name;
                return true;
            }
            ::close(fd);
        }
        return false;
    }
    int fd() const { return m_fd; }

    // Gives an unnamed file its name; linkat() never replaces, so pick a free one.
    bool link()
    {
        if (!m_name.isEmpty())
            return true;
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QByteArray name = prefix() + randomLetters() + TempSuffix;
            int rc =
                ::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
            if (rc != 0 && errno != EEXIST)
                rc = ::linkat(m_fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH);
            if (rc == 0) {
                m_name = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    // After the rename the name belongs to the target. The lock is let go only then.
    bool renameTo(const QByteArray &target)
    {
        if (::rename(m_name.constData(), target.constData()) != 0)
            return false;
        m_name.clear();
        const int fd = m_fd;
        m_fd = -1;
        ::close(fd); // the content was already flushed; a late error changes nothing
        return true;
    }

private:
    QByteArray prefix() const { return m_dir + '/' + tempPrefix(m_base); }

    QByteArray m_dir;
    QByteArray m_base;
    QByteArray m_name;
    int m_fd = -1;
};

enum class Replace { Done, Failed, Unsupported };

Replace replaceWith(const QByteArray &target, const QByteArray &content, const struct stat *old,
                    bool unnamed)
{
    const QByteArray dir = directoryOf(target);
    TempFile temp(dir, target.sliced(target.lastIndexOf('/') + 1));
    if (unnamed) {
        if (!temp.openUnnamed())
            return Replace::Unsupported;
    } else if (!temp.openNamed()) {
        return Replace::Failed;
    }

    if (old) {
        // Owner where we may (root may), then the mode: chown can clear set-id bits.
        if (::fchown(temp.fd(), old->st_uid, old->st_gid) != 0) {
            // not allowed for an ordinary user on someone else's file; keep ours
        }
        if (::fchmod(temp.fd(), old->st_mode & 07777) != 0)
            return Replace::Failed;
    } else if (!unnamed) {
        // mkostemps() makes 0600; a new settings file gets what any new file would
        if (::fchmod(temp.fd(), 0666 & ~currentUmask()) != 0)
            return Replace::Failed;
    }

    if (!writeAll(temp.fd(), content) || ::fsync(temp.fd()) != 0)
        return Replace::Failed;
    if (!temp.link())
        return unnamed ? Replace::Unsupported : Replace::Failed;
    if (!temp.renameTo(target))
        return Replace::Failed;

    // Make the rename itself durable; a failure here no longer risks the content.
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return Replace::Done;
}

bool replaceFile(const QByteArray &target, const QByteArray &content, const struct stat *old)
{
    for (const bool unnamed : {true, false}) {
        const Replace result = replaceWith(target, content, old, unnamed);
        if (result != Replace::Unsupported)
            return result == Replace::Done;
    }
    return false;
}

// For a file the user may write in a folder the user may not: no new file can stand
// beside it, so the old one is changed where it lies. The kernel ends a write for a kill
// only between pages, so one write that stays inside one page changes whole or not at
// all: only the bytes that differ are written, and only when they lie in one page. A
// shorter content is padded with line ends to the old length and the length is cut
// after, so a kill in between leaves the new settings and some empty lines, never an old
// tail. A change that spans pages (a value that grows or shrinks far from the end of a
// large file, say) is refused, as is a write that could stop half-way for want of room,
// before a byte changes.
bool overwriteInPlace(const QByteArray &target, const QByteArray &old, const QByteArray &content)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && info.st_size == old.size();
    QByteArray bytes = content;
    if (bytes.size() < old.size())
        bytes.append(old.size() - bytes.size(), '\n');
    qsizetype first = 0;
    while (first < old.size() && first < bytes.size() && old[first] == bytes[first])
        ++first;
    const qsizetype end = bytes.size(); // never shorter than the old content
    const qsizetype page = qsizetype(::sysconf(_SC_PAGESIZE));
    if (ok && end > first && first / page != (end - 1) / page)
        ok = false;

    // The file-size limit would cut the write short (the program ignores SIGXFSZ).
    struct rlimit limit;
    if (ok && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        rlim_t(bytes.size()) > limit.rlim_cur)
        ok = false;
    // Room for a longer content is taken first, so a full disk fails before the write.
    if (ok && bytes.size() > info.st_size &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        ok = false;
    if (ok && end > first) {
        ssize_t n;
        do
            n = ::pwrite(fd, bytes.constData() + first, size_t(end - first), off_t(first));
        while (n < 0 && errno == EINTR);
        ok = n == end - first;
    }
    if (ok)
        ok = ::ftruncate(fd, off_t(content.size())) == 0 && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Writers of one settings file take turns, from reading it to having written it, so
// two copies ending together cannot interleave their writes. The lock is on the folder:
// it stays the same object while the file is replaced, and exists before the file does.
// Where the folder cannot be opened, the file itself serves, which is enough for the
// in-place rewrite, the only way that then remains.
class WriterLock
{
public:
    WriterLock(const QByteArray &dir, const QByteArray &file)
    {
        m_fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            m_fd = ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~WriterLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // lets the lock go
    }
    WriterLock(const WriterLock &) = delete;
    WriterLock &operator=(const WriterLock &) = delete;

private:
    int m_fd = -1;
};

bool isHexDigit(QChar c, int &digit)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        digit = u - '0';
    else if (u >= 'a' && u <= 'f')
        digit = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        digit = u - 'A' + 10;
    else
        return false;
    return true;
}

} // namespace

std::optional<QString> iniTextFind(const QByteArray &text, const QString &section,
                                   const QString &key)
{
    const QString sectionName = trimmed(section);
    const QString keyName = trimmed(key);
    if (sectionName.isEmpty() || keyName.isEmpty())
        return std::nullopt;
    const Location where = locate(text, sectionName, keyName);
    if (!where.keyFound)
        return std::nullopt;
    const QByteArrayView value(text.constData() + where.valueStart,
                               where.keyLine.end - where.valueStart);
    return decodeUtf8(trimmed(value));
}

bool iniTextWrite(QByteArray &text, const QString &section, const QString &key,
                  const QString &value)
{
    const QString sectionName = trimmed(section);
    const QString keyName = trimmed(key);
    const QString valueText = trimmed(value);
    if (!validNames(sectionName, keyName) || hasLineBreak(valueText))
        return false;
    text = withValue(text, sectionName, keyName, valueText);
    return true;
}

std::optional<QString> iniFindString(const QString &path, const QString &section,
                                     const QString &key)
{
    if (path.isEmpty())
        return std::nullopt;
    QByteArray data;
    struct stat info;
    if (readFile(QFile::encodeName(path), data, info) != ReadResult::Ok)
        return std::nullopt;
    return iniTextFind(data, section, key);
}

QString iniReadString(const QString &path, const QString &section, const QString &key)
{
    return iniFindString(path, section, key).value_or(QString());
}

bool iniWriteStrings(const QString &path, const QList<IniEntry> &entries)
{
    if (path.isEmpty())
        return false;
    const QByteArray target = resolveLinks(QFile::encodeName(path));
    if (target.isEmpty() || target.endsWith('/'))
        return false;
    const QByteArray dir = directoryOf(target);
    const WriterLock lock(dir, target);
    QByteArray data;
    struct stat info;
    const ReadResult read = readFile(target, data, info);
    if (read == ReadResult::Unusable)
        return false;
    const bool exists = read == ReadResult::Ok;
    if (exists && !writableByUser(target, info))
        return false;

    QByteArray content = data;
    for (const IniEntry &entry : entries)
        if (!iniTextWrite(content, entry.section, entry.key, entry.value))
            return false;
    // What the reader would refuse must not be written: the file would lock it out.
    if (content.size() > MaxIniFileSize)
        return false;

    const bool dirWritable = ::access(dir.constData(), W_OK) == 0;
    if (dirWritable)
        removeStaleTempFiles(dir, target.sliced(target.lastIndexOf('/') + 1));
    if (exists && content == data)
        return true;
    if (exists && !dirWritable)
        return overwriteInPlace(target, data, content);
    return replaceFile(target, content, exists ? &info : nullptr);
}

bool iniWriteString(const QString &path, const QString &section, const QString &key,
                    const QString &value)
{
    return iniWriteStrings(path, {{section, key, value}});
}

bool parseIniInteger(const QString &input, int &value)
{
    const bool cStyleHex = input.size() > 2 && input[0] == QLatin1Char('0') &&
                           (input[1] == QLatin1Char('x') || input[1] == QLatin1Char('X'));
    const QString text = cStyleHex ? QStringLiteral("$") + input.sliced(2) : input;

    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i < n && text[i] == QLatin1Char('$')) {
        if (++i == n)
            return false;
        quint32 pattern = 0;
        int significant = 0;
        for (; i < n; ++i) {
            int digit = 0;
            if (!isHexDigit(text[i], digit))
                return false;
            if (significant > 0 || digit != 0)
                ++significant;
            if (significant > 8)
                return false;
            pattern = pattern * 16 + quint32(digit);
        }
        value = qint32(pattern);
        return true;
    }

    return parseDecimal(text, value);
}

QString TIniFile::ReadString(const QString &section, const QString &key,
                             const QString &defaultValue) const
{
    return iniFindString(m_fileName, section, key).value_or(defaultValue);
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    int value = 0;
    return parseIniInteger(iniReadString(m_fileName, section, key), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    m_pending.append({section, key, value});
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::UpdateFile()
{
    const QList<IniEntry> entries = std::exchange(m_pending, {});
    if (!entries.isEmpty() && !iniWriteStrings(m_fileName, entries))
        throw TamzoError(QStringLiteral("Unable to write to %1")
                             .arg(QFileInfo(m_fileName).absoluteFilePath())
                             .toStdString());
}

QString settingsFilePath()
{
    // Up to and including the last separator of the running binary's own path.
    const QString exe = QCoreApplication::applicationFilePath();
    return exe.first(exe.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("TAMZO.CFG");
}
