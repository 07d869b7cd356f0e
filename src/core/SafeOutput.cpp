#include "SafeOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString absolute(const QString &path)
{
    // Not canonical: a symbolic link named as the target must stay visible as one.
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

QString folderOf(const QString &absolutePath)
{
    return QFileInfo(absolutePath).absolutePath();
}

// Why a folder refused a new file.
QString createError(const QString &folder, int code)
{
    if (code == EACCES || code == EPERM || code == EROFS)
        return QStringLiteral("文件夹只读，无法写入：") + shown(folder);
    if (code == ENOSPC || code == EDQUOT)
        return QStringLiteral("磁盘空间不足，无法写入：") + shown(folder);
    return QStringLiteral("无法在文件夹中创建文件：") + shown(folder) + QStringLiteral("（") + systemError(code)
           + QStringLiteral("）");
}

QString randomName()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = QStringLiteral(".quillet-");
    for (int i = 0; i < 16; ++i)
        name += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
    return name + QStringLiteral(".part");
}

} // namespace

QString checkOutputTarget(const QString &path)
{
    if (path.trimmed().isEmpty())
        return QStringLiteral("没有指定要写入的文件");
    const QString target = absolute(path);
    const QString folder = folderOf(target);
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QStringLiteral("文件夹不存在：") + shown(folder)
                                                   : QStringLiteral("无法访问文件夹：") + shown(folder)
                                                         + QStringLiteral("（") + systemError(errno)
                                                         + QStringLiteral("）");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("不是文件夹：") + shown(folder);

    if (::lstat(QFile::encodeName(target).constData(), &st) != 0) {
        if (errno == ENOENT)
            return {};
        return QStringLiteral("无法访问文件：") + shown(target) + QStringLiteral("（") + systemError(errno)
               + QStringLiteral("）");
    }
    if (S_ISREG(st.st_mode)) {
        if (::access(QFile::encodeName(target).constData(), W_OK) != 0)
            return QStringLiteral("文件只读，不能覆盖：") + shown(target);
        return {};
    }
    QString what;
    if (S_ISLNK(st.st_mode))
        what = QStringLiteral("符号链接");
    else if (S_ISDIR(st.st_mode))
        what = QStringLiteral("文件夹");
    else if (S_ISFIFO(st.st_mode))
        what = QStringLiteral("管道（FIFO）");
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        what = QStringLiteral("设备");
    else if (S_ISSOCK(st.st_mode))
        what = QStringLiteral("套接字");
    else
        what = QStringLiteral("特殊文件");
    return shown(target) + QStringLiteral(" 是") + what + QStringLiteral("，不是普通文件，不会写入或覆盖它");
}

struct SafeOutputFile::Private {
    QString target;
    QString temporary;
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    bool keepMode = false; // the target existed: the new file takes its permissions
    mode_t mode = 0;
    QString error;

    // The temporary name still names the file opened here.
    bool stillOurs() const
    {
        struct stat st {};
        return fd >= 0 && ::lstat(QFile::encodeName(temporary).constData(), &st) == 0 && S_ISREG(st.st_mode)
               && st.st_dev == dev && st.st_ino == ino;
    }

    void drop()
    {
        if (fd < 0)
            return;
        if (stillOurs())
            ::unlink(QFile::encodeName(temporary).constData());
        ::close(fd);
        fd = -1;
    }
};

SafeOutputFile::SafeOutputFile(const QString &target) : d(std::make_unique<Private>())
{
    d->target = absolute(target);
}

SafeOutputFile::~SafeOutputFile()
{
    d->drop();
}

bool SafeOutputFile::open()
{
    d->drop();
    d->error.clear();
    if (const QString why = checkOutputTarget(d->target); !why.isEmpty()) {
        d->error = why;
        return false;
    }
    struct stat st {};
    d->keepMode = ::lstat(QFile::encodeName(d->target).constData(), &st) == 0 && S_ISREG(st.st_mode);
    d->mode = d->keepMode ? mode_t(st.st_mode & 0777) : 0;

    const QString folder = folderOf(d->target);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString name = folder + u'/' + randomName();
        // A new file or nothing: never an existing name, never through a link.
        const int fd = ::open(QFile::encodeName(name).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, d->keepMode ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR)
                continue;
            d->error = createError(folder, errno);
            return false;
        }
        if (::fstat(fd, &st) != 0) {
            d->error = createError(folder, errno);
            ::close(fd);
            ::unlink(QFile::encodeName(name).constData());
            return false;
        }
        d->fd = fd;
        d->dev = st.st_dev;
        d->ino = st.st_ino;
        d->temporary = name;
        return true;
    }
    d->error = createError(folder, EEXIST);
    return false;
}

bool SafeOutputFile::isOpen() const
{
    return d->fd >= 0;
}

QString SafeOutputFile::writePath() const
{
    if (d->fd < 0)
        return {};
    const QString byDescriptor = QStringLiteral("/proc/self/fd/") + QString::number(d->fd);
    if (::access(QFile::encodeName(byDescriptor).constData(), W_OK) == 0)
        return byDescriptor;
    return d->temporary;
}

QString SafeOutputFile::temporaryPath() const
{
    return d->temporary;
}

const QString &SafeOutputFile::target() const
{
    return d->target;
}

bool SafeOutputFile::write(const QByteArray &data)
{
    if (d->fd < 0) {
        d->error = QStringLiteral("文件未打开：") + shown(d->target);
        return false;
    }
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(d->fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            d->error = QStringLiteral("写入失败：") + shown(d->target) + QStringLiteral("（") + systemError(errno)
                       + QStringLiteral("）");
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool SafeOutputFile::commit()
{
    const auto failed = [&](const QString &why) {
        d->error = why;
        d->drop();
        return false;
    };
    if (d->fd < 0)
        return failed(QStringLiteral("文件未打开：") + shown(d->target));
    if (::fsync(d->fd) != 0)
        return failed(QStringLiteral("写入失败：") + shown(d->target) + QStringLiteral("（") + systemError(errno)
                      + QStringLiteral("）"));
    if (!d->stillOurs())
        return failed(QStringLiteral("临时文件已被替换，没有写入：") + shown(d->target));
    if (const QString why = checkOutputTarget(d->target); !why.isEmpty())
        return failed(why);
    if (d->keepMode && ::fchmod(d->fd, d->mode) != 0)
        return failed(QStringLiteral("无法设置文件权限：") + shown(d->target) + QStringLiteral("（")
                      + systemError(errno) + QStringLiteral("）"));
    // rename() replaces the name itself: whatever appears at the target meanwhile (even a
    // link) is replaced, never written through.
    if (::rename(QFile::encodeName(d->temporary).constData(), QFile::encodeName(d->target).constData()) != 0)
        return failed(QStringLiteral("无法替换文件：") + shown(d->target) + QStringLiteral("（") + systemError(errno)
                      + QStringLiteral("）"));
    ::close(d->fd);
    d->fd = -1;
    // The new name on disk too.
    const int dir = ::open(QFile::encodeName(folderOf(d->target)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void SafeOutputFile::discard()
{
    d->drop();
}

QString SafeOutputFile::errorString() const
{
    return d->error;
}

} // namespace quillet
